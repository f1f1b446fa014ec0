/*
 * Builds the batch's user-facing sentences by filling values into fixed Chinese texts. Failure
 * reasons pass through firstParagraph(), so that each stays on one line.
 */
#include "features/BatchMessages.h"

#include <QDir>

namespace pelomir::messages {

QString batchInvalid(const QStringList& entries) {
    return QStringLiteral("以下内容不是QQ号码（5到12位数字），已跳过：%1")
        .arg(entries.join(QStringLiteral("、")));
}

QString batchDuplicates(const QStringList& numbers) {
    return QStringLiteral("以下号码重复，只做一次：%1").arg(numbers.join(QStringLiteral("、")));
}

QString batchWritten(const QString& fileName) {
    return QStringLiteral("已完成：%1").arg(fileName);
}

QString batchFailed(const QString& reason) {
    return QStringLiteral("失败：%1").arg(firstParagraph(reason));
}

QString batchProgress(int ended, int total) {
    return QStringLiteral("已完成 %1 / %2").arg(ended).arg(total);
}

// The written count is given even when it is 0, the other two only above 0: (18, 2, 0) gives "写入了
// 18 张头像，2 个号码失败。".
QString batchSummary(int written, int failed, int cancelled) {
    QString text = QStringLiteral("写入了 %1 张头像").arg(written);
    if (failed > 0) {
        text += QStringLiteral("，%1 个号码失败").arg(failed);
    }
    if (cancelled > 0) {
        text += QStringLiteral("，%1 个号码已取消").arg(cancelled);
    }
    return text + QStringLiteral("。");
}

QString batchFolderUnusable(const QString& folder) {
    return QStringLiteral("无法使用文件夹 %1：没有这个文件夹，也无法新建。")
        .arg(QDir::toNativeSeparators(folder));
}

// Without a blank line the whole text counts as the first paragraph. Line breaks inside it are
// dropped with no space put in: "A\nB\n\nC" gives "AB".
QString firstParagraph(const QString& text) {
    const qsizetype end = text.indexOf(QLatin1String("\n\n"));
    QString first = (end < 0 ? text : text.left(end)).trimmed();
    return first.replace(QLatin1Char('\n'), QString());
}

} // namespace pelomir::messages
