// The look shared by the update program's windows: sizes of the wizard, the
// font, white panels, pictures and the action icons.
#pragma once
#include <QPixmap>
#include <QRect>

class QLabel;
class QWidget;

namespace vx {

inline constexpr int kClientWidth = 495;  // the wizard's client area
inline constexpr int kClientHeight = 359;
inline constexpr int kPanelWidth = 503;  // the four panels, stacked at 0,0
inline constexpr int kPanelHeight = 305;
inline constexpr int kButtonWidth = 86;
inline constexpr int kButtonHeight = 25;
inline constexpr int kSideWidth = 145;  // side picture of the white panels
inline constexpr int kSideHeight = 313;
inline constexpr int kRightX = 157;  // text column beside the side picture
inline constexpr int kRightWidth = 330;

// The windows' font (a sans serif every Debian desktop has, 11 pixels high)
// for the widget and, once, for the application (message boxes, dialogs).
void ApplyWizardFont(QWidget* widget);
// A panel of the wizard, hidden; white ones hold a side picture.
QWidget* MakePanel(QWidget* parent, const char* name, bool white);
// A picture area; the banner gets a white background until a picture is loaded.
QLabel* MakePicture(QWidget* parent, const char* name, const QRect& where, bool banner);
// The picture beside an action of kind 0 to 9; none for any other kind.
QPixmap ActionIcon(int kind);

}  // namespace vx
