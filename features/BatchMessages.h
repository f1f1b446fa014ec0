#pragma once

#include <QString>
#include <QStringList>

// What the batch window and the command line tell the user.
namespace pelomir::messages {

inline const QString MenuBatch = QStringLiteral("批量制作…");
inline const QString BatchTitle = QStringLiteral("批量制作");
inline const QString BatchNumbersLabel =
    QStringLiteral("QQ号码（每行一个，或用空格、逗号、顿号隔开）：");
inline const QString BatchSizeLabel = QStringLiteral("图片大小：");
// One for each of BatchOutput::kSides.
inline const QStringList BatchSideTexts = {
    QStringLiteral("150 × 150（与“保存高清图片”相同）"), QStringLiteral("640 × 640"),
    QStringLiteral("1024 × 1024"), QStringLiteral("2048 × 2048")};
inline const QString BatchRoundCheck = QStringLiteral("圆形，透明边角");
inline const QString BatchFormatLabel = QStringLiteral("格式：");
inline const QString BatchFolderLabel = QStringLiteral("保存到：");
inline const QString BatchChooseFolder = QStringLiteral("选择…");
inline const QString BatchStartButton = QStringLiteral("开始");
inline const QString BatchCloseButton = QStringLiteral("关闭");
inline const QString BatchCopyButton = QStringLiteral("复制失败列表");
inline const QString BatchNoNumbers = QStringLiteral("没有可以制作的QQ号码（5到12位数字）");
inline const QString BatchFolderMissing = QStringLiteral("请选择保存的文件夹");
inline const QString BatchWaiting = QStringLiteral("等待");
inline const QString BatchWorking = QStringLiteral("正在获取…");
inline const QString BatchCancelledState = QStringLiteral("已取消");
inline const QString BatchSmallAvatar = QStringLiteral("没有640的高清头像，用了100 × 100的小图");

// Entries that are no QQ number, left out.
QString batchInvalid(const QStringList& entries);
// Numbers given more than once, done once.
QString batchDuplicates(const QStringList& numbers);
QString batchWritten(const QString& fileName);
QString batchFailed(const QString& reason);
// "已完成 12 / 20"
QString batchProgress(int ended, int total);
// The end: how many were written, failed and cancelled.
QString batchSummary(int written, int failed, int cancelled);
// The output folder is missing and cannot be made.
QString batchFolderUnusable(const QString& folder);
// A message's first paragraph on one line, for a list of reasons or a terminal.
QString firstParagraph(const QString& text);

} // namespace pelomir::messages
