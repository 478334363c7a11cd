// Hints shown as balloons: every hint of the window gets the header
// "Información" and stays as long as its text takes to read.
#pragma once
#include <QObject>
#include <QString>
#include <string>

namespace vx {

class TVxBalloonHints : public QObject {
 public:
  explicit TVxBalloonHints(QObject* parent = nullptr) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The desktop's own hint time, the least a hint stays.
  static constexpr int kHintTime = 2500;
  // 400 ms per word (a run of characters other than the blank), at least kHintTime.
  static int ReadingTime(const std::string& text);
  // The balloon's rich text: the information icon, the header and the hint.
  static QString BalloonHtml(const QString& hint);
};

}  // namespace vx
