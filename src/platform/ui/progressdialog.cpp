/*
 * Runs a piece of work on a thread of its own while the interface thread turns a local event loop,
 * and shows a modal progress dialog only if the work outlasts a delay. The dialog polls the shared
 * Progress every 100 ms for its step text and counts. Its cancel button, Escape and a close of the
 * window all lead to askToStop, which calls Progress::cancel. InputGate filters input across the
 * whole application so that only the dialog takes clicks and keys until RunWithProgress returns.
 * The dialog's ended flag is set before it is hidden, so only then is a close accepted.
 */
#include "platform/ui/progressdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Atomic, so the delay can be read and set from any thread.
std::atomic<int> delayMs{500};

// The dialog: the step's words, the bar (moving back and forth while the
// total is not known) and "ยกเลิก".
class ProgressDialog : public QDialog {
public:
    // The dialog keeps a reference to the caller's Progress, so the Progress must outlive it;
    // RunWithProgress declares the Progress before the dialog.
    ProgressDialog(const QString& title, Progress& progress, QWidget* parent) : QDialog(parent), progress_(progress)
    {
        setObjectName(QStringLiteral("ProgressDialog"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setMinimumWidth(420);
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("progressText"));
        text_->setWordWrap(true);
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("progressBar"));
        cancel_ = new QPushButton(QStringLiteral("ยกเลิก"), this);
        cancel_->setObjectName(QStringLiteral("btnCancel"));
        cancel_->setAutoDefault(true);
        cancel_->setDefault(true);
        layout->addWidget(text_);
        layout->addWidget(bar_);
        layout->addWidget(cancel_, 0, Qt::AlignRight);
        connect(cancel_, &QPushButton::clicked, this, [this] { askToStop(); });
        refresh();
    }

    // Reads one snapshot of the Progress state, so the text and both counts shown come from the
    // same moment.
    void refresh()
    {
        const Progress::State s = progress_.state();
        // Once a cancel has been asked, the label keeps the "cancelling" text that askToStop
        // wrote, instead of the work's step text.
        if (!progress_.cancelled()) text_->setText(s.text.isEmpty() ? QStringLiteral("กรุณารอสักครู่ ...") : s.text);
        // A total of zero or less means the size is unknown: a 0..0 range makes the bar a busy
        // indicator.
        if (s.total > 0) {
            // The bar counts in thousandths: a count of bytes may pass an int.
            bar_->setRange(0, 1000);
            // The product is taken in qint64. For example, 3,000,000,000 done of 6,000,000,000
            // gives 500. The clamp holds a count past the total, or a negative one, to 0..1000.
            bar_->setValue(int(std::clamp<qint64>(s.done * 1000 / s.total, 0, 1000)));
        } else {
            bar_->setRange(0, 0);
        }
    }

    // Set by RunWithProgress once the thread has been joined. From then on a close is accepted and
    // askToStop does nothing.
    bool ended = false;

protected:
    void reject() override { askToStop(); } // Escape
    void closeEvent(QCloseEvent* e) override
    {
        if (ended) {
            e->accept();
            return;
        }
        // While the work runs the window stays open: closing only asks the work to stop, and the
        // work decides when it ends.
        e->ignore();
        askToStop();
    }

private:
    void askToStop()
    {
        if (ended) return;
        progress_.cancel();
        // The button is disabled after the first request, so a cancel is asked only once from
        // here.
        cancel_->setEnabled(false);
        text_->setText(QStringLiteral("กำลังยกเลิก รอสักครู่ ..."));
    }

    Progress& progress_;
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

// While the work runs the other windows take no input: nothing may start
// other work on the data meanwhile, nor close the program under it.
class InputGate : public QObject {
public:
    // A filter on qApp sees events for every object. The destructor removes it, so input is
    // blocked exactly as long as the gate object lives, which is the length of RunWithProgress.
    explicit InputGate(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only input and close events are weighed; painting, timers and the rest always pass, so
        // the other windows keep redrawing.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // Events sent to the dialog's own native window pass.
        if (watched == dialog_->windowHandle()) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // The dialog and every widget inside it pass.
        if (w && (w == dialog_ || dialog_->isAncestorOf(w))) return false;
        if (!w && event->type() != QEvent::Close) return false; // a window's own input reaches its widgets
        // What is left is input or a close aimed at another widget, or a close of another window.
        // Ignoring and consuming it means nothing can start new work or close the program under
        // the running thread.
        event->ignore();
        return true;
    }

private:
    QWidget* dialog_;
};

} // namespace

int ProgressDialogDelayMs() { return delayMs.load(); }
void SetProgressDialogDelayMs(int ms) { delayMs.store(ms); }

void RunWithProgress(QWidget* parent, const QString& title, const std::function<void(Progress&)>& work)
{
    // Without a QApplication there is no dialog and no thread: the work runs on the calling thread
    // with a fresh Progress.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Progress progress;
        work(progress);
        return;
    }
    Progress progress;
    ProgressDialog dialog(title, progress, parent);
    const InputGate gate(&dialog);
    QEventLoop loop;
    // The thread captures work and progress by reference; both stay alive until thread->wait()
    // below.
    std::unique_ptr<QThread> thread(QThread::create([&] { work(progress); }));
    // finished is emitted on the worker thread; the queued connection delivers quit to the loop on
    // this thread.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer refresh;
    refresh.setInterval(100);
    // The 100 ms refresh is only started by the show timer, so a short piece of work never polls
    // or shows anything.
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&dialog] { dialog.refresh(); });
    QTimer show;
    show.setSingleShot(true);
    // On the delay, the dialog is refreshed before it shows, so it never appears with stale text.
    QObject::connect(&show, &QTimer::timeout, &dialog, [&dialog, &refresh] {
        dialog.refresh();
        dialog.show();
        refresh.start();
    });
    thread->start();
    // A delay of 0 fires on the first turn of the loop.
    show.start(ProgressDialogDelayMs());
    // A thread that has already finished skips the loop; otherwise the queued quit ends it.
    if (!thread->isFinished()) loop.exec();
    // The thread is joined before the locals it references go out of scope.
    thread->wait();
    show.stop();
    refresh.stop();
    // ended is set before hide, so a close that arrives now is accepted rather than turned into a
    // cancel request.
    dialog.ended = true;
    dialog.hide();
}
