// The look of the update program's windows.
#include "wizard/VxWizardLook.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QWidget>

// The pictures live in the library's resources; a static library must load them itself.
static void LoadWizardResources() { Q_INIT_RESOURCE(wizard); }

namespace vx {

namespace {
// The font is 11 pixels high whatever the screen density; the family list falls back to DejaVu
// Sans, then to any sans serif.
QFont WizardFont() {
  QFont font("Liberation Sans");
  font.setStyleHint(QFont::SansSerif);
  font.setFamilies({"Liberation Sans", "DejaVu Sans", "Sans Serif"});
  font.setPixelSize(11);
  return font;
}

// Without a picture of the program, the side area is a quiet gradient.
QPixmap PlainSide(const QSize& size) {
  // A vertical gradient from the top colour to the bottom one fills exactly the given size.
  QPixmap side(size);
  QPainter painter(&side);
  QLinearGradient fill(0, 0, 0, size.height());
  fill.setColorAt(0, QColor(0x2f, 0x6d, 0xb5));
  fill.setColorAt(1, QColor(0x1d, 0x4c, 0x86));
  painter.fillRect(side.rect(), fill);
  return side;
}
}  // namespace

void ApplyWizardFont(QWidget* widget) {
  // The application font and the resources are set up only on the first call; every call still
  // sets the widget's own font.
  static bool applicationFont = false;
  if (!applicationFont) {
    LoadWizardResources();
    QApplication::setFont(WizardFont());
    applicationFont = true;
  }
  widget->setFont(WizardFont());
}

QWidget* MakePanel(QWidget* parent, const char* name, bool white) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  // Every panel sits at 0,0 with the same size, so panels overlap; they start hidden and SetMode
  // decides which one shows.
  panel->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  if (white) {
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
  }
  panel->hide();
  return panel;
}

QLabel* MakePicture(QWidget* parent, const char* name, const QRect& where, bool banner) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(name);
  picture->setGeometry(where);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setAutoFillBackground(true);
  QPalette palette = picture->palette();
  palette.setColor(QPalette::Window, Qt::white);
  picture->setPalette(palette);
  // A side picture gets the gradient at once, sized to its area (145 by 313 on the white panels),
  // and keeps it unless a picture file replaces it.
  if (!banner) picture->setPixmap(PlainSide(where.size()));
  return picture;
}

QPixmap ActionIcon(int kind) {
  static const char* const names[] = {"process", "query",    "copy",   "extract", "continue",
                                      "delete",  "download", "search", "spare",   "execute"};
  // Kind 10 or -1 yields an empty pixmap, which clears the icon beside the action.
  if (kind < 0 || kind > 9) return QPixmap();
  return QIcon(QString(":/wizard/action-%1.svg").arg(names[kind])).pixmap(16, 16);
}

}  // namespace vx
