#include "host/qt/debugger/disassembly_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <cerrno>
#include <string>

#include "cpu/disassembler.h"
#include "shared/input_file.h"

namespace tivaloren::qt {
namespace {

QString Hex(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

QChar BreakpointMark(uint16_t address, const std::vector<DebugSession::Point>& points) {
  QChar mark = QLatin1Char(' ');
  for (const DebugSession::Point& point : points)
    if (point.kind == WatchKind::Breakpoint && point.address == address)
      mark = point.enabled ? QLatin1Char('*') : (mark == QLatin1Char('*') ? mark : QLatin1Char('o'));
  return mark;
}

QString SymbolPathOf(const QString& rom_path) {
  const QFileInfo rom(rom_path);
  return rom.dir().filePath(rom.completeBaseName() + QStringLiteral(".sym"));
}

}  // namespace

DisassemblyView::DisassemblyView(QWidget* parent) : QListWidget(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

QString DisassemblyView::LoadSymbolsBeside(const QString& rom_path) {
  symbols_ = {};
  if (rom_path.isEmpty()) return {};
  const QString path = SymbolPathOf(rom_path);
  file_io::InputFile file;
  file_io::ReadProblem read_problem;
  if (!file_io::ReadInputFile(QFile::encodeName(path).toStdString(), file, read_problem)) {
    if (read_problem.error == ENOENT) return {};  // no symbol file beside the ROM: plain addresses
    return QStringLiteral("%1 を読めません: %2").arg(path, QString::fromStdString(read_problem.text));
  }
  std::string problem;
  if (!symbols_.Parse(file.bytes, problem)) {
    symbols_ = {};
    return QStringLiteral("%1: %2 (ラベルなしで表示します)").arg(path, QString::fromStdString(problem));
  }
  return {};
}

void DisassemblyView::Show(const Machine& machine, const std::vector<DebugSession::Point>& points) {
  clear();
  uint16_t address = machine.cpu.PC;
  const auto read = [&machine](uint16_t at) { return machine.PeekWord(at); };
  for (int n = 0; n < kInstructions; ++n) {
    if (const std::string* name = symbols_.NameOf(address)) {
      const std::string* where = symbols_.LocationOf(address);
      auto* label = new QListWidgetItem(
          QStringLiteral("%1:  ; %2").arg(QString::fromStdString(*name), QString::fromStdString(*where)),
          this);
      label->setFlags(Qt::ItemIsEnabled);
    }
    const Disassembly line = DisassembleAt(address, read);
    const QString text =
        QStringLiteral("%1%2 %3  %4")
            .arg(QString(BreakpointMark(address, points)), n == 0 ? QStringLiteral(">") : QStringLiteral(" "),
                 Hex(address), QString::fromStdString(line.text));
    auto* item = new QListWidgetItem(text, this);
    item->setData(Qt::UserRole, address);
    if (n == 0) setCurrentItem(item);
    address = static_cast<uint16_t>(address + 2 * line.words);
  }
}

int DisassemblyView::SelectedAddress() const {
  const QListWidgetItem* item = currentItem();
  return item == nullptr || !item->data(Qt::UserRole).isValid() ? -1 : item->data(Qt::UserRole).toInt();
}

}  // namespace tivaloren::qt
