#include "host/qt/debugger/memory_view.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace tivaloren::qt {
namespace {

constexpr std::array<std::pair<uint16_t, const char*>, 3> Regions = {
    {{OnChipLowBase, "内蔵RAM"}, {RomBase, "ROM"}, {LowRomBase, "低位ROM"}}};

QString Hex(unsigned value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// A hex field's value when it fits `limit`.
bool ParseHex(const QLineEdit* field, unsigned limit, unsigned& value) {
  bool ok = false;
  value = field->text().trimmed().remove(QLatin1Char('>')).toUInt(&ok, 16);
  return ok && value <= limit;
}

}  // namespace

MemoryView::MemoryView(QWidget* parent)
    : QWidget(parent),
      dump_(new QPlainTextEdit(this)),
      start_(new QLineEdit(QStringLiteral("F000"), this)),
      address_(new QLineEdit(this)),
      value_(new QLineEdit(this)),
      write_(new QPushButton(QStringLiteral("書き込み"), this)),
      space_box_(new QComboBox(this)) {
  space_box_->addItems({QStringLiteral("メモリ"), QStringLiteral("VRAM")});
  connect(space_box_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowSpace(Space(index)); });
  dump_->setReadOnly(true);
  dump_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  dump_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* jumps = new QHBoxLayout;
  jumps->addWidget(space_box_);
  jumps->addWidget(new QLabel(QStringLiteral("先頭:"), this));
  jumps->addWidget(start_);
  connect(start_, &QLineEdit::returnPressed, this, [this] {
    unsigned value = 0;
    if (ParseHex(start_, Limit(), value)) ShowFrom(static_cast<uint16_t>(value));
  });
  for (const auto& [address, name] : Regions) {
    auto* jump = new QPushButton(QString::fromUtf8(name), this);
    connect(jump, &QPushButton::clicked, this, [this, address = address] {
      space_box_->setCurrentIndex(CpuMemory);
      ShowFrom(address);
    });
    jumps->addWidget(jump);
  }
  auto* edit = new QHBoxLayout;
  edit->addWidget(new QLabel(QStringLiteral("アドレス:"), this));
  edit->addWidget(address_);
  edit->addWidget(new QLabel(QStringLiteral("値 (バイト):"), this));
  edit->addWidget(value_);
  edit->addWidget(write_);
  connect(write_, &QPushButton::clicked, this, &MemoryView::Write);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(jumps);
  layout->addWidget(dump_);
  layout->addLayout(edit);
}

void MemoryView::ShowSpace(Space space) {
  if (space == space_) return;
  space_ = space;
  space_box_->setCurrentIndex(space);
  ShowFrom(space == Vram ? 0x0000 : OnChipLowBase);
}

uint8_t MemoryView::ByteAt(uint16_t address) const {
  return space_ == Vram ? machine_->cpu.bus.Vdp.VRAM[address % VramSize] : machine_->PeekByte(address);
}

void MemoryView::Show(const Machine& machine, bool paused) {
  machine_ = &machine;
  write_->setEnabled(paused);
  Redraw();
}

void MemoryView::ShowFrom(uint16_t address) {
  first_ = address & Limit() & 0xFFF0;
  start_->setText(Hex(first_, 4));
  Redraw();
}

QString MemoryView::Dump() const { return dump_->toPlainText(); }

void MemoryView::Redraw() {
  if (machine_ == nullptr) return;
  QStringList lines;
  for (int row = 0; row < Bytes / 16; ++row) {
    const auto base = static_cast<uint16_t>((first_ + row * 16) & Limit());
    QString hex, text;
    for (int column = 0; column < 16; ++column) {
      const uint8_t byte = ByteAt(static_cast<uint16_t>(base + column));
      hex += Hex(byte, 2) + QLatin1Char(' ');
      text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar('.');
    }
    lines << Hex(base, 4) + QStringLiteral("  ") + hex + QLatin1Char(' ') + text;
  }
  dump_->setPlainText(lines.join(QLatin1Char('\n')));
}

// A field that is not hex or too large is marked and nothing is written.
void MemoryView::Write() {
  unsigned address = 0, value = 0;
  const bool address_ok = ParseHex(address_, Limit(), address);
  const bool value_ok = ParseHex(value_, 0xFF, value);
  address_->setStyleSheet(address_ok ? QString() : QStringLiteral("background: #fcc"));
  value_->setStyleSheet(value_ok ? QString() : QStringLiteral("background: #fcc"));
  if (!address_ok || !value_ok || machine_ == nullptr || !write_->isEnabled()) return;
  if (space_ == Vram) {
    emit editedVram(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
  } else {
    emit edited(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
  }
}

}  // namespace tivaloren::qt
