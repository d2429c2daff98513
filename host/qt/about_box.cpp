/*
 * Builds a small fixed-size dialog with a framed text and an OK button, and filters the cancel key
 * before QDialog sees it.
 */
#include "host/qt/about_box.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tivaloren::qt {

const char* const AboutBox::Caption = "バージョン情報";
const char* const AboutBox::Text =
    "バージョン情報: Tivaloren v0.01J\n"
    "\n"
    "TMS9900 命令セットのホームコンピュータ エミュレータ\n"
    "Qt 6 版";

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(Caption));
  QFont font;
  // The families are tried in order, the second standing in where the first is not installed.
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
  font.setPointSize(9);
  setFont(font);

  auto* frame = new QGroupBox(this);
  auto* text = new QLabel(QString::fromUtf8(Text), frame);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  (new QVBoxLayout(frame))->addWidget(text);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Ties the dialog to its layout's size hint, so it fits the text and cannot be resized by the
  // user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The cancel key (Escape) would reject the dialog; here it does nothing at all.
void AboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    // Accepting the event keeps it from going on to the parent widget.
    event->accept();
    return;
  }
  // Other keys still need the base class, which makes Enter press the default button.
  QDialog::keyPressEvent(event);
}

}  // namespace tivaloren::qt
