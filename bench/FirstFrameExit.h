#pragma once

#include <QObject>

class QWidget;

namespace pelomir::bench {

// Ends the process as soon as the first frame of a top-level widget has been painted and
// handed to the window system, so that a whole-process time stops exactly there. The
// program and its anchor both stop this way, skipping their tear-down alike.
class FirstFrameExit : public QObject {
public:
    explicit FirstFrameExit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_painted = false;
};

// True when the command line asks the program to keep running after its first frame.
bool stayRequested(int argc, char** argv);

} // namespace pelomir::bench
