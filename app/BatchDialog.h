#pragma once

#include "features/BatchRun.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pelomir {

class AvatarDocument;
class Prompts;
struct NumberList;

// 批量制作: the numbers typed or pasted, the size, round or square, PNG or JPEG and the folder;
// 开始 puts the document's design, as it is then, under each number's avatar. While it runs, a
// progress bar with the count and each number's state, and 取消; at the end the summary, the
// failed numbers with their reasons (copyable) and 打开文件夹. Closing it cancels the run.
class BatchDialog : public QDialog {
    Q_OBJECT
public:
    BatchDialog(QWidget* parent, const AvatarDocument& document, Prompts& prompts);
    ~BatchDialog() override;

    // Where the pictures go until another folder is chosen.
    void setFolder(const QString& folder);

    QPlainTextEdit* numbersBox() const { return m_numbers; }
    QComboBox* sizeBox() const { return m_size; }
    QCheckBox* roundBox() const { return m_round; }
    QComboBox* formatBox() const { return m_format; }
    QLineEdit* folderBox() const { return m_folder; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* openFolderButton() const { return m_openFolder; }
    QPushButton* copyButton() const { return m_copy; }
    QProgressBar* progressBar() const { return m_progress; }
    QListWidget* stateList() const { return m_states; }
    QLabel* noteLabel() const { return m_note; }
    QLabel* summaryLabel() const { return m_summary; }
    BatchRun* run() const { return m_run.get(); }
    // The failed numbers with their reasons, one a line, as 复制失败列表 copies them.
    QString failedList() const;
    // Seam for tests: the transfers' options.
    void setHttpOptionsForTesting(const HttpOptions& options) { m_http = options; }

Q_SIGNALS:
    // A run ended, its summary shown.
    void runEnded();

protected:
    void reject() override;

private:
    void buildForm();
    void buildButtons();
    void start();
    static bool startable(const NumberList& list, const BatchOptions& chosen, QStringList* notes);
    void showItem(int index);
    void ended();
    void setRunning(bool running);
    void chooseFolder();
    BatchOptions options() const;

    const AvatarDocument& m_document;
    Prompts& m_prompts;
    HttpOptions m_http;
    std::unique_ptr<BatchRun> m_run;
    QPlainTextEdit* m_numbers = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_round = nullptr;
    QComboBox* m_format = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLabel* m_note = nullptr;
    QProgressBar* m_progress = nullptr;
    QListWidget* m_states = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace pelomir
