#pragma once

#include "app/WindowAssembly.h"

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;
class QWindow;

namespace pelomir::bench {

// The program's real main window, shown and exposed, for the in-process benchmarks.
class BenchWindow {
public:
    BenchWindow();

    bool ready() const { return m_ready; }
    WindowAssembly& main() const { return *m_main; }
    const WindowControls& controls() const { return m_main->controls(); }
    // What the avatar box shows, as a save captures it.
    QImage capture() const;
    QWindow* handle() const;

private:
    std::unique_ptr<WindowAssembly> m_main;
    bool m_ready = false;
};

// Waits, running the event loop, for a widget's next paint after arm(), until that frame
// has been flushed.
class PaintWaiter : public QObject {
public:
    explicit PaintWaiter(QWidget* widget);

    void arm() { m_armed = true; }
    // False when no such paint came within timeoutMs.
    bool wait(int timeoutMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEventLoop m_loop;
    bool m_armed = false;
    bool m_painted = false;
};

// A file the bench pictures tool made, under $PELOMIR_BENCH_DATA; empty when that is unset
// or the file is missing.
QString benchDataFile(const QString& name);

} // namespace pelomir::bench
