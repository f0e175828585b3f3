#include "QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <thread>

// During a run the person's input reaches only the run's Stop and the dialogs the run itself
// opens (its messages); Esc anywhere else asks for the stop. Everything else (paint, timers, the
// window system's questions, the close box) goes on as usual.
class RunInputGate : public QObject {
  public:
    RunInputGate(UiServices& ui, QWidget* window, QAbstractButton* stop)
        : ui_(ui), window_(window), stop_(stop) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (!IsInput(event->type())) return false;
        QWidget* widget = WidgetOf(target);
        // Input for a window reaches the window's widgets next, and is judged there.
        if (!widget) return event->type() == QEvent::Shortcut;
        // The run's own messages and file dialogs are answered as usual.
        if (widget->window() != window_ && widget->window()->isModal()) return false;
        if (IsEscape(event)) ui_.RequestStop();
        const bool onStop = stop_ && (widget == stop_ || stop_->isAncestorOf(widget));
        return !(onStop && IsMouse(event->type()));
    }

  private:
    static bool IsMouse(QEvent::Type type) {
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
               type == QEvent::MouseButtonDblClick;
    }
    static bool IsInput(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::Drop:
                return true;
            default:
                return false;
        }
    }
    static bool IsEscape(QEvent* event) {
        return event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
    // The widget an event is for: the target, or for a shortcut object the widget that owns it.
    static QWidget* WidgetOf(QObject* target) {
        for (QObject* o = target; o; o = o->parent())
            if (auto* w = qobject_cast<QWidget*>(o)) return w;
        return nullptr;
    }

    UiServices& ui_;
    QPointer<QWidget> window_;
    QPointer<QAbstractButton> stop_;
};

namespace {

using Clock = std::chrono::steady_clock;

// The file dialog's sizes and dates, which Qt formats in the desktop's language whatever the
// default, in the program's notation.
class ProgramNotationFiles : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn && !files->isDir(source))
            return QLocale::c().formattedDataSize(files->size(source));
        if (index.column() == kDateColumn)
            return files->lastModified(source).toString("yyyy-MM-dd HH:mm");
        return QIdentityProxyModel::data(index, role);
    }

  private:
    static constexpr int kSizeColumn = 1;  // QFileSystemModel's columns
    static constexpr int kDateColumn = 3;
};

// Qt's own file dialog (a desktop's native one would speak its language), in the program's
// notation.
void SpeakProgramNotation(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ProgramNotationFiles(&dialog));
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

class QtUiTimer : public UiTimer {
  public:
    QtUiTimer(const UiServices& ui, std::function<void()> tick) {
        // A tick that falls inside a run is left out: the poll never sends between the
        // run's commands.
        QObject::connect(&timer_, &QTimer::timeout, [&ui, tick = std::move(tick)] {
            if (!ui.Running()) tick();
        });
    }
    void Start(int milliseconds) override { timer_.start(milliseconds); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

}  // namespace

void UseProgramNotation() { QLocale::setDefault(QLocale::c()); }

QtUiServices::QtUiServices() = default;
QtUiServices::~QtUiServices() = default;

void QtUiServices::Message(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::NoIcon, text);
}

void QtUiServices::CriticalMessage(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::Critical, text);
}

QString QtUiServices::OpenFileName(QWidget* parent, const QString& folder, const QString& filter) {
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SpeakProgramNotation(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString QtUiServices::SaveFileName(QWidget* parent, const QString& suggested, const QString& filter,
                                   bool confirmReplace) {
    QFileDialog dialog(parent, QString(), suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmReplace);
    SpeakProgramNotation(dialog);
    // A name typed without extension gets the suggested one, before the replace question.
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void QtUiServices::Pause(int milliseconds) { Wait(milliseconds, false); }

void QtUiServices::Delay(int milliseconds) { Wait(milliseconds, true); }

void QtUiServices::Wait(int milliseconds, bool endsOnStop) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (!Running()) {
        std::this_thread::sleep_until(end);
        return;
    }
    // A timer may come a hair early: the pause goes on until its end has really passed. The
    // window is served in the meantime; the Stop button's click quits a delay's loop.
    auto left = [&] { return std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()); };
    while (left().count() > 0 && !(endsOnStop && StopRequested())) {
        QEventLoop loop;
        QTimer::singleShot(left(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        QTimer poll;
        if (endsOnStop) {
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (StopRequested()) loop.quit();
            });
            poll.start(kServeEvery);
        }
        loop.exec();
    }
    served_ = Clock::now();
}

std::unique_ptr<UiTimer> QtUiServices::CreateTimer(std::function<void()> tick) {
    return std::make_unique<QtUiTimer>(*this, std::move(tick));
}

void QtUiServices::BeginRun(QWidget* window, QAbstractButton* stop) {
    if (!Run().Begin(stop != nullptr)) return;
    gate_ = std::make_unique<RunInputGate>(*this, window, stop);
    qApp->installEventFilter(gate_.get());
    served_ = Clock::now();
}

void QtUiServices::EndRun() {
    if (!Run().End()) return;
    // Input the person gave during the run was refused as it came; none is left to act later.
    gate_.reset();
    Run().FinishAfterRun();
}

void QtUiServices::KeepAlive() {
    if (Running() && Clock::now() - served_ >= kServeEvery) Serve();
}

void QtUiServices::Serve() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    served_ = Clock::now();
}
