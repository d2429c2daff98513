#include "host/qt/debugger/disassembly_view.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <string>

#include "cpu/disassembler.h"

namespace tivaloren::qt {
namespace {

QString Hex(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

QChar BreakpointMark(uint16_t address, const std::vector<host::SessionPoint>& points) {
  QChar mark = QLatin1Char(' ');
  for (const host::SessionPoint& point : points)
    if (point.kind == WatchKind::Breakpoint && point.address == address)
      mark = point.enabled ? QLatin1Char('*') : (mark == QLatin1Char('*') ? mark : QLatin1Char('o'));
  return mark;
}

// Where PC is shown when the view follows it: a few instructions of lead-in above.
constexpr int LeadInBytes = 8;
// How far past an end of the list a scroll moves the first line.
constexpr int ScrollStepBytes = 64;

}  // namespace

DisassemblyView::DisassemblyView(QWidget* parent) : QListWidget(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void DisassemblyView::Show(const Machine& machine, const std::vector<host::SessionPoint>& points) {
  const bool moved = machine_ == nullptr || machine.cpu.PC != pc_;
  machine_ = &machine;
  points_ = points;
  pc_ = machine.cpu.PC;
  if (moved) follow_pc_ = true;
  // PC stays in view while it is inside the lines made; otherwise they start again just above it.
  const int offset = static_cast<uint16_t>(pc_ - top_);
  if (follow_pc_ && (offset < 0 || offset >= Instructions * 2 - 32))
    top_ = static_cast<uint16_t>(pc_ >= RomBase + LeadInBytes && pc_ < RomEnd ? pc_ - LeadInBytes : pc_);
  Fill(follow_pc_ ? pc_ : static_cast<uint16_t>(SelectedAddress() < 0 ? top_ : SelectedAddress()));
}

void DisassemblyView::GoTo(uint16_t address) {
  follow_pc_ = false;
  top_ = address;
  Fill(address);
}

void DisassemblyView::Fill(uint16_t select) {
  clear();
  if (machine_ == nullptr) return;
  const Machine& machine = *machine_;
  const auto read = [&machine](uint16_t at) { return machine.PeekWord(at); };
  uint16_t address = top_;
  QListWidgetItem* chosen = nullptr;
  for (int n = 0; n < Instructions; ++n) {
    if (symbols_ != nullptr) {
      if (const std::string* name = symbols_->NameOf(address)) {
        auto* label = new QListWidgetItem(
            QStringLiteral("%1:  ; %2")
                .arg(QString::fromStdString(*name), QString::fromStdString(*symbols_->LocationOf(address))),
            this);
        label->setFlags(Qt::ItemIsEnabled);
      }
    }
    const Disassembly line = DisassembleAt(address, read);
    const std::string text = symbols_ != nullptr ? symbols_->NameOperands(line.text) : line.text;
    auto* item = new QListWidgetItem(QStringLiteral("%1%2 %3  %4")
                                         .arg(QString(BreakpointMark(address, points_)),
                                              address == pc_ ? QStringLiteral(">") : QStringLiteral(" "),
                                              Hex(address), QString::fromStdString(text)),
                                     this);
    item->setData(Qt::UserRole, address);
    if (address == select) chosen = item;
    address = static_cast<uint16_t>(address + 2 * line.words);
  }
  if (chosen != nullptr) {
    setCurrentItem(chosen);
    scrollToItem(chosen, QAbstractItemView::PositionAtCenter);
  }
}

int DisassemblyView::SelectedAddress() const {
  const QListWidgetItem* item = currentItem();
  return item == nullptr || !item->data(Qt::UserRole).isValid() ? -1 : item->data(Qt::UserRole).toInt();
}

// The lines made so far end: the first line moves, the chosen line stays chosen.
void DisassemblyView::MoveTop(int bytes) {
  follow_pc_ = false;
  const int selected = SelectedAddress();
  top_ = static_cast<uint16_t>(top_ + bytes);
  Fill(static_cast<uint16_t>(selected < 0 ? top_ : selected));
}

void DisassemblyView::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
  const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
  if (up && currentRow() <= 0) {
    MoveTop(-ScrollStepBytes);
  } else if (down && currentRow() >= count() - 1) {
    MoveTop(ScrollStepBytes);
  } else {
    follow_pc_ = follow_pc_ && !up && !down;
    QListWidget::keyPressEvent(event);
  }
}

void DisassemblyView::wheelEvent(QWheelEvent* event) {
  const QScrollBar* bar = verticalScrollBar();
  const int delta = event->angleDelta().y();
  if (delta > 0 && bar->value() == bar->minimum()) return MoveTop(-ScrollStepBytes);
  if (delta < 0 && bar->value() == bar->maximum()) return MoveTop(ScrollStepBytes);
  follow_pc_ = false;
  QListWidget::wheelEvent(event);
}

}  // namespace tivaloren::qt
