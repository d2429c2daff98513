#include "host/qt/debugger/register_view.h"

#include <QHeaderView>
#include <array>
#include <utility>

namespace tivaloren::qt {
namespace {

constexpr std::array<std::pair<uint16_t, const char*>, 7> Flags = {{{StLogicalGreater, "L>"},
                                                                    {StArithmeticGreater, "A>"},
                                                                    {StEqual, "EQ"},
                                                                    {StCarry, "C"},
                                                                    {StOverflow, "OV"},
                                                                    {StOddParity, "OP"},
                                                                    {StXop, "X"}}};

QString Hex(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

QString RowName(int row) {
  if (row < 16) return QStringLiteral("R%1").arg(row);
  return row == RegisterView::PcRow   ? QStringLiteral("PC")
         : row == RegisterView::WpRow ? QStringLiteral("WP")
                                      : QStringLiteral("ST");
}

}  // namespace

RegisterView::RegisterView(QWidget* parent) : QTableWidget(Rows, 2, parent) {
  setHorizontalHeaderLabels({QStringLiteral("値"), QStringLiteral("フラグ")});
  QStringList names;
  for (int row = 0; row < Rows; ++row) names << RowName(row);
  setVerticalHeaderLabels(names);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  connect(this, &QTableWidget::cellChanged, this, &RegisterView::Edited);
}

QString RegisterView::FlagText(uint16_t st) {
  QStringList flags;
  for (const auto& [bit, name] : Flags)
    if (st & bit) flags << QString::fromLatin1(name);
  flags << QStringLiteral("mask %1").arg(st & StInterruptMask);
  return flags.join(QLatin1Char(' '));
}

// The items are kept and their texts changed, as this may run inside an item's own change. A pause
// whose values differ from the last pause's makes those the ones to compare with.
void RegisterView::Show(const Machine& machine, bool paused) {
  machine_ = &machine;
  filling_ = true;
  std::array<uint16_t, Rows> values{};
  for (int row = 0; row < Rows; ++row)
    values[row] = row < 16       ? machine.Register(row)
                  : row == PcRow ? machine.cpu.PC
                  : row == WpRow ? machine.cpu.WP
                                 : machine.cpu.ST;
  if (paused && values != at_pause_) {
    before_ = std::exchange(at_pause_, values);
    for (int row = 0; row < Rows; ++row) changed_[row] = paused_before_ && values[row] != before_[row];
    paused_before_ = true;
  }
  for (int row = 0; row < Rows; ++row) {
    const uint16_t value = values[row];
    for (int column = 0; column < 2; ++column)
      if (item(row, column) == nullptr) setItem(row, column, new QTableWidgetItem);
    QTableWidgetItem* number = item(row, 0);
    number->setText(Hex(value));
    number->setFlags(paused ? number->flags() | Qt::ItemIsEditable : number->flags() & ~Qt::ItemIsEditable);
    QTableWidgetItem* flags = item(row, 1);
    flags->setText(row == StRow ? FlagText(value) : QString());
    flags->setFlags(flags->flags() & ~Qt::ItemIsEditable);
    const QBrush mark = paused && changed_[row] ? QBrush(QColor(255, 230, 140)) : QBrush();
    number->setBackground(mark);
    flags->setBackground(mark);
  }
  filling_ = false;
}

// A value that is not hex is put back as it was.
void RegisterView::Edited(int row, int column) {
  if (filling_ || column != 0 || machine_ == nullptr) return;
  bool ok = false;
  const unsigned value = item(row, 0)->text().toUInt(&ok, 16);
  Show(*machine_, true);
  if (ok && value <= 0xFFFF) emit edited(row, static_cast<uint16_t>(value));
}

}  // namespace tivaloren::qt
