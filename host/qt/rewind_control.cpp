#include "host/qt/rewind_control.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace tivaloren::qt {

RewindControl::RewindControl(QMainWindow& window, host::MachineSession& session)
    : QObject(&window),
      session_(session),
      bar_(new QToolBar(QStringLiteral("タイムライン"), &window)),
      slider_(new QSlider(Qt::Horizontal, bar_)),
      label_(new QLabel(bar_)),
      timer_(new QTimer(this)) {
  bar_->setMovable(false);
  bar_->addWidget(slider_);
  bar_->addWidget(label_);
  bar_->hide();
  window.addToolBar(Qt::BottomToolBarArea, bar_);
  timeline_action_ = bar_->toggleViewAction();
  timeline_action_->setText(QStringLiteral("タイムライン(&L)"));
  connect(slider_, &QSlider::valueChanged, this, [this](int index) {
    if (session_.ShowsMachine() && index != session_.FrameOnShow())
      session_.SeekFrame(static_cast<size_t>(index));
  });
  connect(timer_, &QTimer::timeout, this, [this] { session_.RewindFrames(1); });
  SessionChanged();
}

bool RewindControl::KeyPressed(const QKeyEvent& event) {
  if (event.key() != Qt::Key_Backspace) return false;
  if (event.isAutoRepeat() || !session_.ShowsMachine()) return true;
  resume_ = session_.State() == host::SessionState::Running;
  session_.RewindFrames(1);
  timer_->start(TickMs);
  return true;
}

bool RewindControl::KeyReleased(const QKeyEvent& event) {
  if (event.key() != Qt::Key_Backspace) return false;
  if (event.isAutoRepeat() || !timer_->isActive()) return true;
  timer_->stop();
  if (resume_) session_.Continue();
  return true;
}

void RewindControl::SessionChanged() {
  const QSignalBlocker quiet(slider_);
  const bool paused = session_.State() == host::SessionState::Paused;
  slider_->setEnabled(paused);
  if (!paused) {
    label_->setText(session_.ShowsMachine() ? QStringLiteral("実行中") : QString());
    return;
  }
  const auto frames = static_cast<int>(session_.KeptHistory().Frames().size());
  const auto shown = static_cast<int>(session_.FrameOnShow());
  slider_->setRange(0, std::max(frames - 1, 0));
  slider_->setValue(std::max(shown, 0));
  label_->setText(QStringLiteral("%1 / %2").arg(shown + 1).arg(frames));
}

}  // namespace tivaloren::qt
