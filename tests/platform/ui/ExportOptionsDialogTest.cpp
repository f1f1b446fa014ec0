#include "platform/ui/ExportOptionsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace pelomir;

namespace {

const QColor kOpaque(200, 30, 30);

// A request whose preview is opaque but for a transparent corner when round, and whose
// warning names the side from 1024 on; the choices it was drawn at are kept.
ExportRequest request(std::vector<std::pair<ExportChoice, int>>& drawn) {
    ExportRequest r;
    r.title = QStringLiteral("导出高清头像");
    r.sizeLabel = QStringLiteral("图片大小：");
    r.sideTexts = {QStringLiteral("640"), QStringLiteral("1024"), QStringLiteral("2048")};
    r.roundText = QStringLiteral("圆形，透明边角");
    r.roundNote = QStringLiteral("圆形以外的四角透明，存为 PNG 图片");
    r.previewLabel = QStringLiteral("预览：");
    r.nextButton = QStringLiteral("下一步");
    r.cancelButton = QStringLiteral("取消");
    r.preview = [&drawn](const ExportChoice& choice, int side) {
        drawn.emplace_back(choice, side);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(kOpaque);
        if (choice.round) {
            image.setPixel(0, 0, 0);
        }
        return image;
    };
    r.warning = [](const ExportChoice& choice) {
        return choice.side >= 1024 ? QStringLiteral("不清晰：%1").arg(choice.side) : QString();
    };
    return r;
}

// On its round mark, as a user clicks a choice.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QRadioButton* sideButton(QDialog& dialog, const QString& text) {
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class ExportOptionsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clicks on the sizes and the round box redraw the preview and the warning at once.
    void previewAndWarningFollowTheChoice() {
        std::vector<std::pair<ExportChoice, int>> drawn;
        ExportOptionsDialog dialog(request(drawn));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* warning = dialog.findChild<QLabel*>(ExportOptionsDialog::kWarningName);
        auto* preview = dialog.findChild<QLabel*>(ExportOptionsDialog::kPreviewName);
        QVERIFY(warning && preview);
        QVERIFY(warning->text().isEmpty());
        const QSize size = dialog.size();
        QCOMPARE(drawn.back().first, ExportChoice{});
        QCOMPARE(drawn.back().second,
                 qRound(ExportOptionsDialog::kPreviewSide * dialog.devicePixelRatioF()));

        click(sideButton(dialog, QStringLiteral("2048")));
        QCOMPARE(warning->text(), QStringLiteral("不清晰：2048"));
        QCOMPARE(dialog.size(), size); // room kept for the warning, nothing jumps
        QCOMPARE(drawn.back().first, ExportChoice({2048, false}));
        QCOMPARE(preview->pixmap().toImage().pixelColor(0, 0), kOpaque);

        auto* round = dialog.findChild<QCheckBox*>();
        click(round);
        QCOMPARE(drawn.back().first, ExportChoice({2048, true}));
        // The transparent corner shows the squares behind it.
        QCOMPARE(preview->pixmap().toImage().pixelColor(0, 0), QColor(0xe4, 0xe4, 0xe4));

        click(sideButton(dialog, QStringLiteral("640")));
        QVERIFY(warning->text().isEmpty());
        QCOMPARE(dialog.choice(), ExportChoice({640, true}));
    }

    // The note under the round box is small print, not a disabled control.
    void roundNoteIsNotGreyed() {
        std::vector<std::pair<ExportChoice, int>> drawn;
        const ExportRequest r = request(drawn);
        ExportOptionsDialog dialog(r);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* note = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            note = label->text() == r.roundNote ? label : note;
        }
        QVERIFY(note);
        QVERIFY(note->isEnabled());
        QCOMPARE(note->palette().color(QPalette::Active, QPalette::WindowText),
                 dialog.palette().color(QPalette::Active, QPalette::WindowText));
        QVERIFY(note->palette().color(QPalette::WindowText) !=
                dialog.palette().color(QPalette::Disabled, QPalette::WindowText));
    }
};

QTEST_MAIN(ExportOptionsDialogTest)
#include "ExportOptionsDialogTest.moc"
