// The update program's window.
#include "wizard/frmVxSetupForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "common/VxText.h"
#include "engine/uVxCommandLine.h"
#include "platform/VxPlatform.h"
#include "startup/uGlobals.h"
#include "startup/uVxRunEnd.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "wizard/VxBalloonHints.h"
#include "wizard/VxQtApplication.h"
#include "wizard/VxQtMessageBox.h"
#include "wizard/VxWizardLook.h"

namespace vx {

namespace {

// Delay between the window first showing and the start of the run, shared by every form;
// BuildWindow reads it only once, so SetStartDelay must come before a form is built.
int startDelay = 1000;

// Every text of ours passes through ShownText, so "\r" and "\r\n" become line breaks in Qt
// controls.
QString Q(const std::string& text) { return QString::fromStdString(ShownText(text)); }

// A label of fixed width measured with its own font.
class TVxLabelFit : public IVxFixedLabel {
 public:
  explicit TVxLabelFit(QLabel* label) : label_(label) {}
  int Width() const override { return label_->width(); }
  // Width in pixels of the text in the label's current font, so the engine can shorten a text
  // until it fits Width().
  int TextWidth(const std::string& text) const override {
    return label_->fontMetrics().horizontalAdvance(QString::fromStdString(text));
  }
  void SetText(const std::string& text) override { label_->setText(Q(text)); }

 private:
  QLabel* label_;
};

// A text of ours on a button or check box: "&" is a letter there, not a mnemonic.
QString Plain(const std::string& text) { return Q(text).replace("&", "&&"); }

// Name of the property holding a control's unexpanded text, such as "<SetupAppName> de ...", so it
// can be expanded again later.
constexpr const char* kTemplate = "vxTemplate";

// Every toolkit callback goes through Guard, so an error reaches the exception hook instead of the
// toolkit.
void Guard(const std::function<void()>& handler) { GuardHandler(handler); }

}  // namespace

// ---- creation ---------------------------------------------------------------

TVxSetupForm::TVxSetupForm(TProcessMasterCommInterface* engine, TVxQtApplication* app)
    : QDialog(nullptr), app_(app) {
  // Any failure while building is reported as one generic error, after the form is detached from
  // the engine so the engine keeps no pointer to it.
  try {
    if (!engine) Raise("ProcessMaster no disponible.");
    ApplyWizardFont(this);
    BuildWindow();
    try {
      BuildTray();
    } catch (...) {
      // A desktop without a tray still has the window.
    }
    // The engine interface must be set before InitModes, whose texts are expanded through
    // ProcessComm.
    SetProcessMaster(engine);
    ProcessComm->SetSetupFormComm(this);
    currentMode_ = pmNone;
    balloonShown_ = detailsVisible_ = closeAllowed_ = offerStart_ = rebootOnClose_ = false;
    cancelLocked_ = false;
    commandOnExit_.clear();
    defaultTitleText_.clear();
    InitModes();
    detailsVisible_ = false;
    // The progress bar, command line, Details button and history start hidden; the first
    // ShowAction below shows them again.
    ShowProgressArea(false);
    SetMode(pmProgress);
    // lblAccion is still empty here, so this first action skips the "Terminado." step and its
    // pause.
    ShowAction("Leyendo configuración", akProcess);
    SetProgress(100);
    // Placement needs the fixed size set by BuildWindow, both to check a saved position and to
    // centre the window.
    LoadPlacement();
    if (app_) app_->SetMainWindow(this);
  } catch (...) {
    if (ProcessComm) ProcessComm->SetSetupFormComm(nullptr);
    Raise("No se ha podido cargar la pantalla principal del programa.");
  }
}

TVxSetupForm::~TVxSetupForm() {
  // The filter is removed from the application before hints_ is destroyed, so Qt never calls a
  // deleted filter.
  if (hints_) qApp->removeEventFilter(hints_.get());
  // The application forgets this window only if it still points here, so another main window is
  // left alone.
  if (app_ && app_->MainWidget() == this) app_->SetMainWindow(nullptr);
  if (ProcessComm) ProcessComm->SetSetupFormComm(nullptr);
}

QLabel* TVxSetupForm::MakeLabel(QWidget* parent, const char* name, const QString& text, QRect where,
                                bool bold, bool wrap) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(where);
  label->setWordWrap(wrap);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps placeholders such as "<EMPRESA>" visible instead of read as HTML tags before
  // they are expanded.
  label->setTextFormat(Qt::PlainText);
  // The raw text is kept so SetExpanded can replace the variables later.
  label->setProperty(kTemplate, text);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

void TVxSetupForm::BuildWindow() {
  setObjectName("VxSetupForm");
  // A fixed-size window with title, system menu, minimise and close buttons but no maximise
  // button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setWindowIcon(QIcon(":/wizard/app.svg"));
  setSizeGripEnabled(false);

  acDetalles = new QAction("&Detalles", this);
  acDetalles->setToolTip("Ocultar o mostrar los detalles");
  acCancelar = new QAction("&Cancelar", this);
  acCancelar->setToolTip("Cancelar el proceso");
  acSiguiente = new QAction("&Siguiente >", this);
  acSiguiente->setToolTip("Continuar con el proceso");
  acFinalizar = new QAction("&Finalizar", this);
  acFinalizar->setToolTip("Pulse aquí para cerrar este programa");
  // The four actions are the commands behind the buttons; SetButtonAction binds a button to one of
  // them and can swap it later.
  connect(acDetalles, &QAction::triggered, this,
          [this] { Guard([this] { acDetallesExecute(); }); });
  connect(acCancelar, &QAction::triggered, this,
          [this] { Guard([this] { acCancelarExecute(); }); });
  connect(acSiguiente, &QAction::triggered, this,
          [this] { Guard([this] { acSiguienteExecute(); }); });
  connect(acFinalizar, &QAction::triggered, this,
          [this] { Guard([this] { acFinalizarExecute(); }); });

  BuildProgressPanel();
  BuildQuestionPanel();
  BuildEndPanel();
  BuildCodePanel();
  BuildBottom();

  // The timer starts the run only after the window has been shown for startDelay; FormShow starts
  // it and tmrStartTimer stops it.
  tmrStart = new QTimer(this);
  tmrStart->setObjectName("tmrStart");
  tmrStart->setInterval(startDelay);
  connect(tmrStart, &QTimer::timeout, this, [this] { Guard([this] { tmrStartTimer(); }); });

  hints_ = std::make_unique<TVxBalloonHints>();
  // Installed on the whole application, so every tooltip of every window becomes a balloon.
  qApp->installEventFilter(hints_.get());
}

void TVxSetupForm::BuildProgressPanel() {
  pnlNormal = MakePanel(this, "pnlNormal", false);
  pPanel = MakePicture(pnlNormal, "pPanel", QRect(0, 0, kClientWidth, 81), true);
  // Both title pairs share one place; SetMode(pmProgress) shows the first pair in wmNormal working
  // mode and the second otherwise.
  lblTit = MakeLabel(pnlNormal, "lblTit", "<SetupAppName> de\r\n<EMPRESA> <APLICACION>",
                     QRect(12, 9, 330, 30), true);
  lblTitExp = MakeLabel(pnlNormal, "lblTitExp",
                        "Este programa actualizará una versión ya existente de <APLICACION> en "
                        "su sistema.\r\nPara instalar el programa <APLICACION>, deberá utilizar "
                        "el instalador completo.",
                        QRect(24, 43, 465, 34));
  lblTitSim = MakeLabel(pnlNormal, "lblTitSim", "<SetupAppName> de\r\nprogramas de <EMPRESA>",
                        QRect(12, 9, 330, 30), true);
  lblTitExpSim = MakeLabel(pnlNormal, "lblTitExpSim",
                           "Este programa actualizará programas ya existentes de <EMPRESA> en su "
                           "sistema.\r\nPara instalar los programas, deberá utilizar el "
                           "instalador completo.",
                           QRect(24, 43, 465, 34));
  auto* line = new QFrame(pnlNormal);
  line->setGeometry(0, 81, kClientWidth, 2);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  Label1 = MakeLabel(pnlNormal, "Label1", "Acción:", QRect(20, 100, 50, 16), false, false);
  imAccion = new QLabel(pnlNormal);
  imAccion->setObjectName("imAccion");
  imAccion->setGeometry(72, 99, 16, 16);
  lblAccion = MakeLabel(pnlNormal, "lblAccion", "", QRect(94, 100, 381, 16), true, false);
  gProgressBar = new QProgressBar(pnlNormal);
  gProgressBar->setObjectName("gProgressBar");
  gProgressBar->setGeometry(20, 124, 455, 17);
  gProgressBar->setRange(0, 100);
  gProgressBar->setTextVisible(false);
  lblComando = MakeLabel(pnlNormal, "lblComando", "", QRect(20, 147, 455, 16), false, false);
  btnDetalles = new QPushButton(pnlNormal);
  btnDetalles->setObjectName("btnDetalles");
  btnDetalles->setGeometry(20, 169, kButtonWidth, kButtonHeight);
  btnDetalles->setAutoDefault(false);
  SetButtonAction(btnDetalles, acDetalles);
  // The history keeps one entry per line without wrapping; it is visible only while details are
  // switched on.
  mAccionHist = new QPlainTextEdit(pnlNormal);
  mAccionHist->setObjectName("mAccionHist");
  mAccionHist->setGeometry(20, 200, 455, 100);
  mAccionHist->setReadOnly(true);
  mAccionHist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mAccionHist->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TVxSetupForm::BuildQuestionPanel() {
  pnlPregunta = MakePanel(this, "pnlPregunta", true);
  imPregunta = MakePicture(pnlPregunta, "imPregunta", QRect(0, 0, kSideWidth, kSideHeight), false);
  lblTitPre = MakeLabel(pnlPregunta, "lblTitPre", "<SetupAppName> de\r\n<EMPRESA> <APLICACION>",
                        QRect(kRightX, 12, kRightWidth, 30), true);
  lblMsgPre = MakeLabel(pnlPregunta, "lblMsgPre", "", QRect(kRightX, 50, kRightWidth, 70));
  chkInternetPre = new QRadioButton(pnlPregunta);
  chkInternetPre->setObjectName("chkInternetPre");
  chkInternetPre->setGeometry(kRightX + 8, 124, kRightWidth - 8, 20);
  chkInternetPre->setToolTip("Seleccione esta opción si dispone de una conexión a Internet.");
  chkDiscoPre = new QRadioButton(pnlPregunta);
  chkDiscoPre->setObjectName("chkDiscoPre");
  chkDiscoPre->setGeometry(kRightX + 8, 148, kRightWidth - 8, 20);
  chkDiscoPre->setToolTip(
      Q("Seleccione esta opción si ya dispone del archivo/s de actualización. Ha recibido\r\nun "
        "disco de actualización, o ha descargado el archivo desde la página web.\r\nEn ese caso, "
        "seleccione donde se encuentra el archivo/s (unidad o carpeta).\r\nSi no se encuentra, se "
        "buscará en subcarpetas."));
  edtDiscoPre = new QLineEdit(pnlPregunta);
  edtDiscoPre->setObjectName("edtDiscoPre");
  // Edit and button share the right column: the edit runs from kRightX+26 for 280 pixels, leaving
  // one pixel before the 23-pixel button that ends at kRightX+330.
  edtDiscoPre->setGeometry(kRightX + 26, 172, kRightWidth - 26 - 24, 22);
  edtDiscoPre->setToolTip(
      Q("Escriba una unidad o carpeta, o haga click en el botón\r\nde la derecha del campo para "
        "seleccionar una."));
  btnDiscoPre = new QToolButton(pnlPregunta);
  btnDiscoPre->setObjectName("btnDiscoPre");
  btnDiscoPre->setGeometry(kRightX + kRightWidth - 23, 172, 23, 22);
  btnDiscoPre->setText("...");
  btnDiscoPre->setToolTip("Haga click aquí para seleccionar una carpeta de origen.");
  connect(btnDiscoPre, &QToolButton::clicked, this,
          [this] { Guard([this] { edtDiscoPreBeforeDialog(); }); });
  // edtDiscoPreChange: typing a folder chooses the folder as the source.
  connect(edtDiscoPre, &QLineEdit::textEdited, this, [this] { chkDiscoPre->setChecked(true); });
  chkCopiar = new QCheckBox(pnlPregunta);
  chkCopiar->setObjectName("chkCopiar");
  chkCopiar->setGeometry(kRightX + 8, 204, kRightWidth - 8, 32);
  chkCopiar->setText(
      Plain("Copiar la actualización/es en la carpeta de actualizaciones\r\n(recomendado)."));
  chkCopiar->setChecked(true);
  lblUpdatePacksDir = MakeLabel(pnlPregunta, "lblUpdatePacksDir", "",
                                QRect(kRightX + 26, 240, kRightWidth - 26, 16), false, false);
  lblUpdatePacksDir->setToolTip(
      "Carpeta donde se almacenan los archivos de actualización del programa.");
  QPalette grey = lblUpdatePacksDir->palette();
  grey.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
  lblUpdatePacksDir->setPalette(grey);
}

void TVxSetupForm::BuildEndPanel() {
  pnlFinalizar = MakePanel(this, "pnlFinalizar", true);
  imFinalizar =
      MakePicture(pnlFinalizar, "imFinalizar", QRect(0, 0, kSideWidth, kSideHeight), false);
  lblTitFin = MakeLabel(pnlFinalizar, "lblTitFin", "<SetupAppName> de\r\n<EMPRESA> <APLICACION>",
                        QRect(kRightX, 12, kRightWidth, 30), true);
  lblMsgFin = MakeLabel(pnlFinalizar, "lblMsgFin", "", QRect(kRightX, 50, kRightWidth, 122));
  lblMemoApps =
      MakeLabel(pnlFinalizar, "lblMemoApps",
                "Detalle de la actualización:", QRect(kRightX, 176, kRightWidth, 16), false, false);
  QFont underlined = lblMemoApps->font();
  underlined.setUnderline(true);
  lblMemoApps->setFont(underlined);
  redApps = new QTextEdit(pnlFinalizar);
  redApps->setObjectName("redApps");
  redApps->setGeometry(kRightX, 194, kRightWidth, 72);
  redApps->setReadOnly(true);
  chkStartApplication = new QCheckBox(pnlFinalizar);
  chkStartApplication->setObjectName("chkStartApplication");
  chkStartApplication->setGeometry(kRightX, 274, kRightWidth, 20);
  // The caption is expanded in InitModes; until then the check box has none.
  chkStartApplication->setProperty(kTemplate, "Iniciar el programa <APLICACION>");
  chkStartApplication->setToolTip(
      "Si selecciona esta opción, se iniciará el programa al finalizar.");
  chkStartApplication->setChecked(true);
}

void TVxSetupForm::BuildCodePanel() {
  pnlCodigo = MakePanel(this, "pnlCodigo", true);
  imCodigo = MakePicture(pnlCodigo, "imCodigo", QRect(0, 0, kSideWidth, kSideHeight), false);
  lblTitCod = MakeLabel(pnlCodigo, "lblTitCod", "<SetupAppName> de\r\nprogramas de <EMPRESA>",
                        QRect(kRightX, 12, kRightWidth, 30), true);
  lblMsgCod = MakeLabel(pnlCodigo, "lblMsgCod",
                        "Por favor, indique la clave de actualización que le ha sido\r\n"
                        "proporcionada por <EMPRESA>.",
                        QRect(kRightX, 50, kRightWidth, 30));
  edtCodigo = new QLineEdit(pnlCodigo);
  edtCodigo->setObjectName("edtCodigo");
  edtCodigo->setGeometry(kRightX, 86, 200, 22);
  edtCodigo->setToolTip("Indique la clave de actualización que le ha sido proporcionada.");
  // The entry turns letters into capitals as they are typed.
  connect(edtCodigo, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Rewrites only when some letter changed case; the cursor is put back where typing left it, so
    // "ab|c" becomes "AB|C" without jumping to the end.
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int at = edtCodigo->cursorPosition();
    edtCodigo->setText(upper);
    edtCodigo->setCursorPosition(at);
  });
  lblErrCod = MakeLabel(pnlCodigo, "lblErrCod", "", QRect(kRightX, 112, kRightWidth, 30));
  QPalette maroon = lblErrCod->palette();
  maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
  lblErrCod->setPalette(maroon);
  Label2 = MakeLabel(pnlCodigo, "Label2", "Atención:", QRect(kRightX, 148, kRightWidth, 15), true,
                     false);
  lblMsgCod2 = MakeLabel(pnlCodigo, "lblMsgCod2",
                         "Para aplicar correctamente la actualización, debe ser usuario\r\n"
                         "Administrador del equipo. También asegúrese de que no hay\r\n"
                         "nadie trabajando con ningún programa de <EMPRESA> antes\r\n"
                         "de  continuar, y mientras dure este proceso de actualización.",
                         QRect(kRightX, 163, kRightWidth, 58));
  Label4 = MakeLabel(pnlCodigo, "Label4",
                     "Instalaciones de red:", QRect(kRightX, 228, kRightWidth, 15), true, false);
  Label5 = MakeLabel(pnlCodigo, "Label5",
                     "Deberá realizar este proceso de actualización primero en el servidor, y "
                     "luego para cada puesto de red instalado.",
                     QRect(kRightX, 243, kRightWidth, 30));
}

void TVxSetupForm::BuildBottom() {
  lblEmpre = MakeLabel(this, "lblEmpre", "<EMPRESA>  ", QRect(8, 305, 200, 15), false, false);
  lblEmpre->setEnabled(false);
  lblSetupVersion = MakeLabel(this, "lblSetupVersion", "  Setup v. <SetupAppVersion>",
                              QRect(287, 305, 200, 15), false, false);
  // Right-aligned so FormShow can measure where its text starts.
  lblSetupVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
  lblSetupVersion->setEnabled(false);
  bvlLine = new QFrame(this);
  bvlLine->setObjectName("bvlLine");
  bvlLine->setFrameShape(QFrame::HLine);
  bvlLine->setFrameShadow(QFrame::Sunken);
  bvlLine->setGeometry(60, 311, 380, 2);
  lblHotLink = new QLabel(this);
  lblHotLink->setObjectName("lblHotLink");
  lblHotLink->setGeometry(8, 334, 280, 16);
  // Rich text so the expanded name shows as a link; a click is handled in lblHotLinkLinkClick, not
  // by following the href.
  lblHotLink->setTextFormat(Qt::RichText);
  lblHotLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  lblHotLink->setProperty(kTemplate, "<webpagename>");
  lblHotLink->setProperty("vxHintTemplate", "Acceso a la pagina web de <EMPRESA>");
  connect(lblHotLink, &QLabel::linkActivated, this, [this] { lblHotLinkLinkClick(); });

  btnSiguiente = new QPushButton(this);
  btnSiguiente->setObjectName("btnSiguiente");
  btnSiguiente->setGeometry(303, 328, kButtonWidth, kButtonHeight);
  SetButtonAction(btnSiguiente, acSiguiente);
  btnSiguiente->setDefault(true);
  btnCancelar = new QPushButton(this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setGeometry(395, 328, kButtonWidth, kButtonHeight);
  SetButtonAction(btnCancelar, acCancelar);

  // Tab goes through each panel in reading order, then to the two buttons.
  const std::vector<std::vector<QWidget*>> chains = {
      {btnDetalles, mAccionHist},
      {chkInternetPre, chkDiscoPre, edtDiscoPre, btnDiscoPre, chkCopiar},
      {redApps, chkStartApplication},
      {edtCodigo}};
  // Each chain ends at btnSiguiente, so from chkCopiar Tab goes to Next, Cancel and the link;
  // widgets of hidden panels take no focus.
  for (const auto& chain : chains) {
    for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
    setTabOrder(chain.back(), btnSiguiente);
  }
  setTabOrder(btnSiguiente, btnCancelar);
  setTabOrder(btnCancelar, lblHotLink);
}

void TVxSetupForm::BuildTray() {
  tray_ = new QSystemTrayIcon(QIcon(":/wizard/tray.svg"), this);
  tray_->setObjectName("JvTrayIcon");
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    Guard([&] {
      // A right click shows the state balloon; a single or double click brings the window back.
      if (why == QSystemTrayIcon::Context) TrayRightClick();
      if (why == QSystemTrayIcon::DoubleClick || why == QSystemTrayIcon::Trigger) TrayDoubleClick();
    });
  });
  // Without a tray the icon stays hidden, and changeEvent then leaves a minimised window in the
  // task bar.
  if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void TVxSetupForm::InitModes() {
  Named("InitModes", [&] {
    // Every template is expanded here through the engine's variables, so InitModes needs
    // ProcessComm set.
    setWindowTitle(Q(Expand("<SetupAppName> de <EMPRESA> <APLICACION>")));
    for (QLabel* label : {lblSetupVersion, lblTit, lblTitExp, lblTitSim, lblTitExpSim, lblEmpre,
                          lblTitPre, lblTitFin, lblTitCod, lblMsgCod, lblMsgCod2})
      SetExpanded(label);
    chkStartApplication->setText(
        Plain(Expand(chkStartApplication->property(kTemplate).toString().toStdString())));
    lblHotLink->setToolTip(
        Q(Expand(lblHotLink->property("vxHintTemplate").toString().toStdString())));
    if (tray_) tray_->setToolTip(QString::fromStdString(app_ ? app_->Title() : std::string()));
    // The expanded name is escaped because the label is rich text; the href is only a placeholder.
    const QString link =
        Q(Expand(lblHotLink->property(kTemplate).toString().toStdString())).toHtmlEscaped();
    lblHotLink->setText("<a href=\"#\">" + link + "</a>");
    LoadPicture(pPanel, ".jpg");
    // Pictures come from files beside the program, named by the exe path and exe name variables
    // followed by the given suffix.
    for (QLabel* side : {imPregunta, imFinalizar, imCodigo}) LoadPicture(side, "Dg.jpg");
    chkInternetPre->setChecked(true);
    // pmNone hides all four panels; the constructor picks the first real panel afterwards.
    SetMode(pmNone);
  });
}

void TVxSetupForm::LoadPicture(QLabel* target, const std::string& suffix) {
  const std::string file = Var(kVarExePath) + Var(kVarExeName) + suffix;
  // A missing or unreadable file leaves the current pixmap: white for the banner, the gradient for
  // side pictures.
  if (!QFileInfo::exists(QString::fromStdString(file))) return;
  QPixmap picture(QString::fromStdString(file));
  if (!picture.isNull()) target->setPixmap(picture);
}

// ---- texts and variables ------------------------------------------------------

std::string TVxSetupForm::Var(const std::string& name) {
  std::string value;
  // The result of GetVariable is not checked: the value is whatever it left, empty if it wrote
  // nothing.
  ProcessComm->GetVariable(name, value);
  return value;
}

std::string TVxSetupForm::Expand(const std::string& text) {
  std::string result;
  ProcessComm->ReplaceVariables(text, result);
  return result;
}

void TVxSetupForm::SetExpanded(QLabel* label) {
  label->setText(Q(Expand(label->property(kTemplate).toString().toStdString())));
}

QString TVxSetupForm::ElidedPath(const std::string& path, QLabel* label) const {
  // A long path is shortened in the middle to the label's width, so both its start and its end
  // stay readable.
  return label->fontMetrics().elidedText(Q(path), Qt::ElideMiddle, label->width());
}

// ---- the form interface ---------------------------------------------------------

void TVxSetupForm::ShowProgressArea(bool shown) {
  // isHidden tests the widget's own hidden flag, so repeated calls in the same state return at
  // once.
  if (gProgressBar->isHidden() == !shown) return;
  gProgressBar->setVisible(shown);
  lblComando->setVisible(shown);
  btnDetalles->setVisible(shown);
  // The history comes back only if Details was on.
  mAccionHist->setVisible(shown && detailsVisible_);
}

void TVxSetupForm::ShowStatus(const std::string& text) {
  // A leading "@" replaces the last history line: with "a" and "b" shown, "@c" leaves "a" and "c";
  // a single line is cleared instead.
  const bool replace = !text.empty() && text[0] == '@';
  const std::string shown = replace ? text.substr(1) : text;
  ShowProgressArea(true);
  const bool locked = mAccionHist->isVisible();
  // Painting is held off while a line is removed and another added, so no half-done state is
  // drawn.
  if (locked) mAccionHist->setUpdatesEnabled(false);
  if (replace && !mAccionHist->document()->isEmpty()) {
    if (mAccionHist->document()->blockCount() <= 1) {
      mAccionHist->clear();
    } else {
      QTextCursor cursor(mAccionHist->document());
      cursor.movePosition(QTextCursor::End);
      cursor.select(QTextCursor::BlockUnderCursor);
      cursor.removeSelectedText();
    }
  }
  mAccionHist->appendPlainText(Q(shown));
  if (locked) mAccionHist->setUpdatesEnabled(true);
  TVxLabelFit fit(lblComando);
  // The command label gets the same text, shortened by the engine to its fixed width.
  ProcessComm->SetTextToFixedSizeLabel(shown, &fit, false);
}

void TVxSetupForm::ShowDetail(const std::string& text) {
  ShowProgressArea(true);
  const bool locked = mAccionHist->isVisible();
  if (locked) mAccionHist->setUpdatesEnabled(false);
  mAccionHist->appendPlainText(Q(text));
  if (locked) mAccionHist->setUpdatesEnabled(true);
}

void TVxSetupForm::ShowAction(const std::string& text, int kind) {
  ShowProgressArea(true);
  // A previous action is closed first: marked done (except for akContinue), the bar filled, and a
  // 350 ms pause so the full bar is seen.
  if (!lblAccion->text().isEmpty()) {
    if (kind != akContinue) ShowStatus("Terminado.");
    SetProgress(100);
    Pause(350);
  }
  // The new action enters the history in brackets, such as "[Leyendo configuración]"; its status
  // then starts at "Iniciando..." and 0 %.
  mAccionHist->appendPlainText(Q("[" + text + "]"));
  imAccion->setPixmap(ActionIcon(kind));
  TVxLabelFit fit(lblAccion);
  ProcessComm->SetTextToFixedSizeLabel(text, &fit, true);
  ShowStatus("Iniciando...");
  SetProgress(0);
}

void TVxSetupForm::SetProgress(int percent) {
  // A negative value steps the bar as an endless indicator: 99 goes to 100, 100 wraps to 0, and a
  // value below 0 counts as 0 and goes to 1.
  if (percent < 0) {
    const int at = gProgressBar->value();
    gProgressBar->setValue(at >= gProgressBar->maximum() ? 0 : std::max(at, 0) + 1);
  } else {
    // Values above the maximum are clamped: 150 shows as 100.
    gProgressBar->setValue(std::min(percent, gProgressBar->maximum()));
  }
}

void TVxSetupForm::Pause(int milliseconds) {
  // The window keeps painting; what a person presses waits for the engine.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Each slice sleeps at most 10 ms and at least 1 ms, so a 350 ms pause paints no more than
    // about 35 times.
    QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, milliseconds - clock.elapsed())));
  }
}

// Both question modes share pnlPregunta; pmNone and unknown modes have no panel.
QWidget* TVxSetupForm::PanelOf(int mode) const {
  switch (mode) {
    case pmProgress:
      return pnlNormal;
    case pmQuestion:
    case pmQuestionNoChoice:
      return pnlPregunta;
    case pmEnd:
      return pnlFinalizar;
    case pmCode:
      return pnlCodigo;
    default:
      return nullptr;
  }
}

void TVxSetupForm::ShowControl(QWidget* control, bool shown) {
  // Hiding also disables, so a hidden control takes no keys; showing a button also enables its
  // bound action, whose sync would otherwise copy the disabled state back.
  control->setEnabled(shown);
  control->setVisible(shown);
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    auto* action = qobject_cast<QAction*>(button->property("vxAction").value<QObject*>());
    if (action && shown) action->setEnabled(true);
  }
}

void TVxSetupForm::SetButtonAction(QPushButton* button, QAction* action) {
  // Rebinding to the same action does nothing; otherwise the old action's signals to this button
  // are cut, so only one action drives it.
  if (auto* old = qobject_cast<QAction*>(button->property("vxAction").value<QObject*>())) {
    if (old == action) return;
    disconnect(old, nullptr, button, nullptr);
  }
  // All earlier click connections go, so one click never triggers two actions.
  disconnect(button, &QPushButton::clicked, nullptr, nullptr);
  button->setProperty("vxAction", QVariant::fromValue<QObject*>(action));
  auto sync = [button, action] {
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
  };
  sync();
  connect(action, &QAction::changed, button, sync);
  // A click triggers the action only while it is enabled, so not after EnableCancel(false).
  connect(button, &QPushButton::clicked, action, [action] {
    if (action->isEnabled()) action->trigger();
  });
}

void TVxSetupForm::Focus(QWidget* control) {
  // Focus is given only when the control and every parent up to the form are shown and enabled;
  // otherwise nothing happens.
  for (QWidget* w = control; w && w != this; w = w->parentWidget())
    if (w->isHidden() || !w->isEnabled()) return;
  control->setFocus(Qt::OtherFocusReason);
}

void TVxSetupForm::SetMode(int mode) {
  // A repeated mode returns at once, except pmNone, which always runs and hides every panel again.
  if (mode == currentMode_ && currentMode_ != pmNone) return;
  Named("SetMode", [&] {
    const bool changed = mode != currentMode_;
    // What the new panel shows is read first: a missing variable changes nothing.
    std::string message, choiceInternet, choiceFolder, folder, packsDir, errCode;
    if (mode == pmQuestion || mode == pmQuestionNoChoice) message = Var(kVarLblMsgPre);
    if (mode == pmQuestion) {
      choiceInternet = Var(kVarChkInternetPre);
      choiceFolder = Var(kVarChkDiscoPre);
      folder = Var(kVarEdtDiscoPre);
      packsDir = Var(kVarUpdatePath);
    }
    // The end text is built from the end message variable and the engine's last text.
    if (mode == pmEnd) message = EndPanelText(Var(kVarLblMsgFin), Var(kVarLastText));
    if (mode == pmCode) errCode = Var(kVarLblErrCod);

    // From pmNone no panel is known to be up, so all four are hidden.
    if (QWidget* old = PanelOf(currentMode_)) {
      old->setEnabled(false);
      old->hide();
    } else {
      for (QWidget* panel : {pnlNormal, pnlPregunta, pnlFinalizar, pnlCodigo}) {
        panel->setEnabled(false);
        panel->hide();
      }
    }
    currentMode_ = mode;
    // The question and code panels both use these buttons: Cancel bound to acCancelar again, and
    // Next as the default.
    auto questionButtons = [&] {
      SetButtonAction(btnCancelar, acCancelar);
      ShowControl(btnCancelar, true);
      btnCancelar->setDefault(false);
      ShowControl(btnSiguiente, true);
      btnSiguiente->setDefault(true);
    };
    switch (mode) {
      case pmProgress: {
        const bool normal = WorkingMode == wmNormal;
        // The explanation shown now becomes the text SetTitle restores when given an empty title.
        defaultTitleText_ = (normal ? lblTitExp : lblTitExpSim)->text().toStdString();
        lblTit->setVisible(normal);
        lblTitExp->setVisible(normal);
        lblTitSim->setVisible(!normal);
        lblTitExpSim->setVisible(!normal);
        ShowControl(pnlNormal, true);
        ShowControl(btnSiguiente, false);
        btnSiguiente->setDefault(false);
        SetButtonAction(btnCancelar, acCancelar);
        // While EnableCancel(false) holds, Cancel stays hidden, since ShowControl would enable its
        // action again.
        if (!cancelLocked_) {
          ShowControl(btnCancelar, true);
          btnCancelar->setDefault(true);
        }
        if (changed) Focus(btnCancelar);
        break;
      }
      case pmQuestion:
        for (QWidget* w :
             std::initializer_list<QWidget*>{chkInternetPre, chkDiscoPre, lblUpdatePacksDir,
                                             chkCopiar, edtDiscoPre, btnDiscoPre})
          w->setVisible(true);
        lblMsgPre->setText(Q(message));
        chkInternetPre->setText(Plain(choiceInternet));
        chkDiscoPre->setText(Plain(choiceFolder));
        edtDiscoPre->setText(Q(folder));  // the choice of source stays as it was
        lblUpdatePacksDir->setText(ElidedPath(packsDir, lblUpdatePacksDir));
        ShowControl(pnlPregunta, true);
        questionButtons();
        if (changed) Focus(btnSiguiente);
        // A question always brings the window back from the tray so the person sees it.
        RestoreFromTray();
        break;
      case pmEnd:
        lblMsgFin->setText(Q(message));
        // offerStart_ comes from the run's end plan; the detail area shows only if ShowAppsDetail
        // filled it.
        chkStartApplication->setVisible(offerStart_);
        lblMemoApps->setVisible(!redApps->document()->isEmpty());
        redApps->setVisible(!redApps->document()->isEmpty());
        ShowControl(pnlFinalizar, true);
        ShowControl(btnSiguiente, false);
        btnSiguiente->setDefault(false);
        // On the end panel the Cancel button becomes Finish, and closing the window is allowed
        // from now on.
        SetButtonAction(btnCancelar, acFinalizar);
        ShowControl(btnCancelar, true);
        btnCancelar->setDefault(true);
        closeAllowed_ = true;
        if (changed) Focus(btnCancelar);
        RestoreFromTray();
        break;
      case pmCode:
        lblErrCod->setText(Q(ReduceLineBreaks(errCode)));
        // The error line shows only when the code variable holds an error.
        lblErrCod->setVisible(!errCode.empty());
        ShowControl(pnlCodigo, true);
        questionButtons();
        if (changed) Focus(edtCodigo);
        RestoreFromTray();
        break;
      case pmQuestionNoChoice:
        // Same panel as pmQuestion but with only the message: every choice control is hidden.
        lblMsgPre->setText(Q(message));
        for (QWidget* w :
             std::initializer_list<QWidget*>{chkInternetPre, chkDiscoPre, lblUpdatePacksDir,
                                             chkCopiar, edtDiscoPre, btnDiscoPre})
          w->setVisible(false);
        ShowControl(pnlPregunta, true);
        questionButtons();
        if (changed) Focus(btnSiguiente);
        RestoreFromTray();
        break;
      default:
        break;
    }
  });
}

void TVxSetupForm::GetResponse(int mode, std::string& answer) {
  // Modes other than question and code answer with an empty string.
  answer.clear();
  if (mode == pmQuestion) {
    // The question answers "[INTERNET]" for the Internet choice, else the trimmed folder, prefixed
    // by kCopyMarker when copying is ticked: "/media/usb" gives kCopyMarker followed by
    // "/media/usb".
    if (chkInternetPre->isChecked()) {
      answer = "[INTERNET]";
    } else {
      answer = Trim(edtDiscoPre->text().toStdString());
      if (chkCopiar->isChecked()) answer = kCopyMarker + answer;
    }
  } else if (mode == pmCode) {
    answer = Trim(edtCodigo->text().toStdString());
  }
}

void TVxSetupForm::SetTitle(const std::string& text) {
  QLabel* label = WorkingMode == wmNormal ? lblTitExp : lblTitExpSim;
  // An empty title restores the explanation recorded on entering the progress panel.
  label->setText(Q(text.empty() ? defaultTitleText_ : text));
}

void TVxSetupForm::EnableCancel(bool enabled) {
  acCancelar->setEnabled(enabled);
  // Disabling the action also disables its button through the sync, and makes FormCloseQuery
  // refuse the close button.
  cancelLocked_ = !enabled;
}

void TVxSetupForm::ShowAppsDetail(const std::vector<std::string>* lines) {
  redApps->clear();
  if (!lines) return;
  QTextCursor cursor(redApps->document());
  bool first = true;
  for (const std::string& raw : *lines) {
    // Markers match case-insensitively anywhere in the line: "@black@Total@TAB@3" is written in
    // bold as "Total    3".
    const bool bold = ReplaceAllNoCase(raw, "@BLACK@", "") != raw;
    const std::string line =
        ReplaceAllNoCase(ReplaceAllNoCase(raw, "@BLACK@", ""), "@TAB@", "    ");
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // A new block precedes every line but the first, so the area never starts with an empty line.
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertText(QString::fromStdString(line), format);
  }
  cursor.movePosition(QTextCursor::End);
  // The cursor is left at the end so the last line is in view.
  redApps->setTextCursor(cursor);
}

// ---- what a person does ------------------------------------------------------------

void TVxSetupForm::acSiguienteExecute() { ProcessComm->UserNext(true); }

void TVxSetupForm::acCancelarExecute() {
  // Once the run is cancelled, Cancel asks nothing more.
  if (ProcessComm->IsCancelled()) return;
  std::string answer;
  mBox(this, "¿Seguro que desea salir y cancelar el proceso actual?", "SND2", answer, "", "P");
  // Only the answer "S" cancels; any other answer, or closing the box, keeps the run going.
  if (answer == "S") ProcessComm->UserCancel(true);
}

// Finish closes the window; closeEvent then runs the close command or the restart.
void TVxSetupForm::acFinalizarExecute() { close(); }

void TVxSetupForm::acDetallesExecute() {
  const bool show = mAccionHist->isHidden();
  if (show) {
    // Lines added while the history was hidden are scrolled into view when Details opens.
    mAccionHist->moveCursor(QTextCursor::End);
    mAccionHist->verticalScrollBar()->setValue(mAccionHist->verticalScrollBar()->maximum());
  }
  mAccionHist->setVisible(show);
  // Remembered so ShowProgressArea brings the history back as it was.
  detailsVisible_ = show;
}

void TVxSetupForm::edtDiscoPreBeforeDialog() {
  Named("edtDiscoPreBeforeDialog", [&] {
    bool confirmed = false;
    // The dialog starts at the folder typed so far; a dialog that is cancelled or returns nothing
    // leaves the entry untouched.
    const std::optional<std::string> chosen = Platform().BrowseForFolder(
        NormalizePath(Trim(edtDiscoPre->text().toStdString())),
        "Seleccionar la carpeta donde se encuentra el archivo/s de actualización:", confirmed);
    if (!chosen || !confirmed) return;
    edtDiscoPre->setText(QString::fromStdString(*chosen));
    // Picking a folder also selects the folder choice.
    chkDiscoPre->setChecked(true);
  });
}

void TVxSetupForm::lblHotLinkLinkClick() {
  try {
    // The URL is read from the engine variable at click time, not from the label.
    const std::string url = Trim(Var(kVarWebPageUrl));
    // Only a web page or a mail address: never a program or a file.
    const QString scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") Platform().OpenDocument(url);
  } catch (...) {
    // The link is a convenience: nothing to report.
  }
}

// ---- the run -------------------------------------------------------------------------

void TVxSetupForm::SetStartDelay(int milliseconds) { startDelay = milliseconds; }

void TVxSetupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent comes again each time the window returns from the tray, so FormShow must be
  // repeatable.
  Guard([this] { FormShow(); });
}

void TVxSetupForm::FormShow() {
  // The link takes only its text's width, so only the text is clickable.
  lblHotLink->setFixedWidth(lblHotLink->sizeHint().width());
  const int empreRight = lblEmpre->x() + lblEmpre->sizeHint().width();
  const int versionLeft =
      lblSetupVersion->x() + lblSetupVersion->width() - lblSetupVersion->sizeHint().width();
  // The bottom line spans the gap between the two labels' texts with 3 pixels on each side: with
  // texts ending at 108 and starting at 367 it runs from 111, 253 pixels wide, and never below
  // zero.
  bvlLine->setGeometry(empreRight + 3, bvlLine->y(), std::max(0, versionLeft - 3 - empreRight - 3),
                       2);
  // The run starts once: not while the engine is running, not after the run is over, and not while
  // the timer is already pending.
  if (!ProcessComm->IsStarted() && !runFinished_ && !tmrStart->isActive()) tmrStart->start();
  raise();
  activateWindow();
}

void TVxSetupForm::tmrStartTimer() {
  if (ProcessComm->IsStarted() || runFinished_) return;
  // The timer is stopped before RunProcess, which takes long while events are still processed.
  tmrStart->stop();
  if (tray_) tray_->setIcon(QIcon(":/wizard/tray-busy.svg"));
  try {
    // RunProcess returns when the run is over; the tray icon shows busy meanwhile.
    runResult_ = ProcessComm->RunProcess();
    runFinished_ = true;
    if (tray_) tray_->setIcon(QIcon(":/wizard/tray.svg"));
    const TVxEndPlan plan = PlanEnd(runResult_, *ProcessComm);
    offerStart_ = plan.offerStart;
    rebootOnClose_ = plan.rebootOnClose;
    // A silent end closes at once without the end panel.
    if (plan.closeSilently) {
      closeAllowed_ = true;
      close();
      return;
    }
    // An empty command replaces the one to run only in wmNormal mode.
    if (!plan.command.empty() || WorkingMode == wmNormal) commandOnExit_ = plan.command;
    SetMode(pmEnd);
  } catch (...) {
    // A failed run counts as finished so the timer never starts it again; an error in the box
    // itself is ignored so the window still closes.
    runFinished_ = true;
    std::string answer;
    try {
      mBox(this,
           "Se produjo un error grave durante el proceso.\rEl programa no puede continuar y se "
           "cerrará.",
           "AC", answer, "", "E");
    } catch (...) {
    }
    closeAllowed_ = true;
    close();
  }
}

bool TVxSetupForm::FormCloseQuery() {
  // With Cancel disabled even the window's close button is refused.
  if (!acCancelar->isEnabled()) return false;
  // Until closing is allowed the close button asks the same question as Cancel and the window
  // stays open; it closes only after the end panel or an end of run that allows it.
  if (!closeAllowed_) acCancelarExecute();
  return closeAllowed_;
}

void TVxSetupForm::closeEvent(QCloseEvent* event) {
  bool close = false;
  // closing_ refuses a second close while this one runs, such as one raised during a box shown by
  // FormClose.
  Guard([&] { close = !closing_ && FormCloseQuery(); });
  if (!close) {
    event->ignore();
    return;
  }
  closing_ = true;
  // The position is saved before FormClose, which may restart the system.
  SavePlacement();
  Guard([this] { FormClose(); });
  if (tray_) tray_->hide();
  event->accept();
  // Closed is queued to QApplication::quit in RunSetup, so the loop ends after this event.
  emit Closed();
}

void TVxSetupForm::FormClose() {
  // Unticking the start of the program drops the command to run on exit.
  if (offerStart_ && !chkStartApplication->isChecked()) commandOnExit_.clear();
  const TVxCloseCommand command = CloseCommand(commandOnExit_, *ProcessComm);
  if (rebootOnClose_) {
    ScheduleAfterRestart(command, *ProcessComm);  // a failed entry does not stop the restart
    if (!RestartWindows()) mBox("No se ha podido reiniciar el sistema.", "AC", "V");
    return;
  }
  // With nothing to run the window just closes.
  if (command.Empty()) return;
  if (!StartCloseCommand(command))
    mBox("No se ha podido iniciar " + UnquoteWord(command.program) + ".", "AC", "V");
}

void TVxSetupForm::reject() {
  // Escape is the Cancel (or Finish) button, never a silent close.
  if (btnCancelar->isVisible() && btnCancelar->isEnabled()) btnCancelar->click();
}

void TVxSetupForm::keyPressEvent(QKeyEvent* event) {
  // Support staff: the variable table of the run.
  if (event->key() == Qt::Key_V && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
    Guard([this] { ProcessComm->ShowVariableList(); });
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- tray icon ------------------------------------------------------------------------

void TVxSetupForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Only a change into the minimised state matters.
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // The first minimise explains the tray once: this text counts 27 blank-separated words, so the
  // balloon stays 10800 ms.
  if (!balloonShown_) {
    const std::string text =
        "El programa de actualización sigue ejecutándose.\rHaga doble-click aquí para mostrar "
        "la pantalla principal de nuevo.\rHaga click con el botón derecho para mostrar "
        "información sobre el estado actual.";
    ShowBalloon(app_ ? app_->Title() : windowTitle().toStdString(), text, ReadingTime(text));
    balloonShown_ = true;
  }
  // While minimised the window leaves the task bar: the tray icon stands for it.
  if (tray_ && tray_->isVisible()) {
    // The hide waits until the state change is done and is skipped if the window was restored
    // meanwhile.
    QTimer::singleShot(0, this, [this] {
      if (!isMinimized()) return;
      hide();
      inTray_ = true;
    });
  }
}

void TVxSetupForm::RestoreFromTray() {
  // showNormal only when hidden in the tray or minimised; raise and activate always, so a window
  // behind others comes forward.
  if (inTray_ || isMinimized()) {
    inTray_ = false;
    showNormal();
  }
  raise();
  activateWindow();
}

void TVxSetupForm::TrayDoubleClick() { RestoreFromTray(); }

void TVxSetupForm::TrayRightClick() {
  std::string state, detail;
  switch (currentMode_) {
    case pmQuestion:
    case pmQuestionNoChoice:
      state = "Preguntando al usuario";
      detail = lblMsgPre->text().toStdString();
      break;
    case pmEnd:
      state = "Proceso finalizado";
      detail = lblMsgFin->text().toStdString();
      break;
    case pmCode:
      state = "Preguntando código de actualización";
      detail = lblMsgCod->text().toStdString();
      // An error line shown under the code is added after the message.
      if (!lblErrCod->isHidden()) detail += "\r" + lblErrCod->text().toStdString();
      break;
    default:
      state = "Procesando";
      detail = lblAccion->text().toStdString();
      break;
  }
  state = Trim(state);
  detail = Trim(detail);
  // Empty texts get fallbacks so the balloon never comes up blank.
  if (detail.empty())
    detail = "Por favor, haga doble-click en este icono para mostrar la pantalla principal.";
  if (state.empty()) state = "Indeterminado";
  ShowBalloon(app_ ? app_->Title() : windowTitle().toStdString(),
              "Estado: [" + state + "].\r" + detail, 5000);
}

void TVxSetupForm::ShowBalloon(const std::string& title, const std::string& text,
                               int milliseconds) {
  // The last balloon is recorded even when no tray shows it.
  lastBalloon_ = {title, text, milliseconds};
  if (tray_ && tray_->isVisible())
    tray_->showMessage(QString::fromStdString(title), Q(text), QSystemTrayIcon::Information,
                       milliseconds);
}

// Same rule as the hints: 400 ms per word, at least kHintTime.
int TVxSetupForm::ReadingTime(const std::string& text) {
  return TVxBalloonHints::ReadingTime(text);
}

// ---- placement --------------------------------------------------------------------------

const char* TVxSetupForm::PlacementKey() { return "Software\\Brevant\\Setup\\VxSetupForm"; }

void TVxSetupForm::LoadPlacement() {
  std::string left, top;
  IVxPlatform& platform = Platform();
  bool placed = false;
  // A saved position is used only if both values are read and both are integers.
  if (platform.RegReadString(RegRoot::HKCU, PlacementKey(), "Left", left) &&
      platform.RegReadString(RegRoot::HKCU, PlacementKey(), "Top", top)) {
    bool okLeft = false, okTop = false;
    const QPoint at(QString::fromStdString(left).toInt(&okLeft),
                    QString::fromStdString(top).toInt(&okTop));
    // Only where a screen still shows the whole title bar.
    if (okLeft && okTop) {
      for (QScreen* screen : QGuiApplication::screens()) {
        // A screen must show a 20-pixel strip of the window's width at that point: a left of -5000
        // fits no screen, so the window is centred instead.
        if (screen->availableGeometry().contains(QRect(at, QSize(width(), 20)))) {
          move(at);
          placed = true;
          break;
        }
      }
    }
  }
  if (!placed) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }
}

void TVxSetupForm::SavePlacement() {
  // Nothing is saved while minimised or in the tray, so the last normal position is kept.
  if (isMinimized() || inTray_) return;
  IVxPlatform& platform = Platform();
  platform.RegWriteString(RegRoot::HKCU, PlacementKey(), "Left", std::to_string(x()));
  platform.RegWriteString(RegRoot::HKCU, PlacementKey(), "Top", std::to_string(y()));
}

}  // namespace vx
