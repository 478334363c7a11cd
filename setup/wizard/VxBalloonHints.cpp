// Balloon hints.
#include "wizard/VxBalloonHints.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace vx {

// Words are runs of characters other than ' ', at 400 ms each and never under kHintTime: four
// words give 1600 ms, raised to 2500; ten words give 4000 ms.
int TVxBalloonHints::ReadingTime(const std::string& text) {
  int words = 0;
  bool inWord = false;
  for (char c : text) {
    const bool blank = c == ' ';
    if (!blank && !inWord) ++words;
    inWord = !blank;
  }
  return std::max(400 * words, kHintTime);
}

QString TVxBalloonHints::BalloonHtml(const QString& hint) {
  // The hint is escaped before the <br> tags go in, so its own text never forms markup; "\r\n" is
  // replaced first so it becomes one break, not two.
  QString body = hint.toHtmlEscaped();
  body.replace("\r\n", "<br>").replace("\r", "<br>").replace("\n", "<br>");
  return QStringLiteral(
             "<table cellspacing=0 cellpadding=1><tr><td valign=middle>"
             "<img src=\":/wizard/balloon-info.svg\" width=16 height=16></td>"
             "<td valign=middle><b>Información</b></td></tr></table>") +
         body;
}

bool TVxBalloonHints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->toolTip().isEmpty()) return false;
  const QString hint = widget->toolTip();
  const int time = ReadingTime(hint.toStdString());
  if (time <= 0) return true;
  auto* help = static_cast<QHelpEvent*>(event);
  // Returning true consumes the event so Qt does not also show its plain tooltip; other events and
  // widgets without a hint pass on untouched.
  QToolTip::showText(help->globalPos(), BalloonHtml(hint), widget, QRect(), time);
  return true;
}

}  // namespace vx
