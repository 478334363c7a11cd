// The update program's window: a wizard of four panels stacked on one place
// (progress, question, end, code entry) that the engine drives through the
// form interface, the tray icon that keeps the user informed while the window
// is minimised, and what happens when the window closes (start the updated
// program, or restart the system).
#pragma once
#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QTextEdit;
class QTimer;
class QToolButton;

namespace vx {

class TVxQtApplication;
class TVxBalloonHints;

class TVxSetupForm : public QDialog, public TSetupFormCommInterface {
  Q_OBJECT

 public:
  // Creates the window on the engine (FormCreate). Any failure is raised as
  // "No se ha podido cargar la pantalla principal del programa.".
  TVxSetupForm(TProcessMasterCommInterface* engine, TVxQtApplication* app);
  ~TVxSetupForm() override;

  // ---- TSetupFormCommInterface ----
  void SetProcessMaster(TProcessMasterCommInterface* engine) override { ProcessComm = engine; }
  void ShowStatus(const std::string& text) override;
  void ShowDetail(const std::string& text) override;
  void ShowAction(const std::string& text, int kind) override;
  void SetProgress(int percent) override;
  void SetMode(int mode) override;
  void GetResponse(int mode, std::string& answer) override;
  void SetTitle(const std::string& text) override;
  void EnableCancel(bool enabled) override;
  void ShowAppsDetail(const std::vector<std::string>* lines) override;

  // ---- what a person does (the tests drive these as a person would) ----
  void acDetallesExecute();
  void acSiguienteExecute();
  void acCancelarExecute();
  void acFinalizarExecute();
  // The whole run, once, from the start timer.
  void tmrStartTimer();
  // The tray icon: a right click shows the state balloon, a double click
  // brings the window back.
  void TrayRightClick();
  void TrayDoubleClick();
  // The browse button of the folder entry.
  void edtDiscoPreBeforeDialog();
  void lblHotLinkLinkClick();
  // Brings the window back from the tray (or from minimised) to the front.
  void RestoreFromTray();

 signals:
  // The window has closed (after FormClose): the program ends.
  void Closed();

 public:
  // ---- state ----
  int CurrentMode() const { return currentMode_; }
  bool OfferStart() const { return offerStart_; }
  bool RebootOnClose() const { return rebootOnClose_; }
  bool CloseAllowed() const { return closeAllowed_; }
  const std::string& CommandOnExit() const { return commandOnExit_; }
  bool RunFinished() const { return runFinished_; }
  int RunResult() const { return runResult_; }
  // The last balloon of the tray icon (shown where the desktop has a tray).
  struct TBalloon {
    std::string title;
    std::string text;
    int milliseconds = 0;
  };
  const TBalloon& LastBalloon() const { return lastBalloon_; }
  bool InTray() const { return inTray_; }

  // How long a hint or balloon stays: 400 ms per word, at least the
  // desktop's hint time.
  static int ReadingTime(const std::string& text);
  // Where the window's placement is kept (registry store, current user).
  static const char* PlacementKey();
  // The delay between the first show and the start of the run.
  static void SetStartDelay(int milliseconds);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override;  // Escape: the Cancel / Finish button
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildWindow();
  void BuildProgressPanel();
  void BuildQuestionPanel();
  void BuildEndPanel();
  void BuildCodePanel();
  void BuildBottom();
  void BuildTray();
  void InitModes();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  // The mode's panel: mode 2 and 5 share one.
  QWidget* PanelOf(int mode) const;
  void ShowControl(QWidget* control, bool shown);
  void SetButtonAction(QPushButton* button, QAction* action);
  void Focus(QWidget* control);
  void ShowProgressArea(bool shown);
  void ShowBalloon(const std::string& title, const std::string& text, int milliseconds);
  std::string Var(const std::string& name);
  std::string Expand(const std::string& text);
  void SetExpanded(QLabel* label);
  QString ElidedPath(const std::string& path, QLabel* label) const;
  void LoadPicture(QLabel* target, const std::string& suffix);
  void Pause(int milliseconds);
  void LoadPlacement();
  void SavePlacement();
  static QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect where,
                           bool bold = false, bool wrap = true);

  TProcessMasterCommInterface* ProcessComm = nullptr;
  TVxQtApplication* app_ = nullptr;
  int currentMode_ = pmNone;
  bool balloonShown_ = false;
  bool detailsVisible_ = false;
  bool closeAllowed_ = false;
  bool offerStart_ = false;
  bool rebootOnClose_ = false;
  std::string commandOnExit_;
  bool cancelLocked_ = false;
  std::string defaultTitleText_;
  bool runFinished_ = false;
  int runResult_ = rcError;
  bool inTray_ = false;
  bool closing_ = false;
  TBalloon lastBalloon_;

  // Actions and bottom
  QAction* acDetalles = nullptr;
  QAction* acCancelar = nullptr;
  QAction* acSiguiente = nullptr;
  QAction* acFinalizar = nullptr;
  QLabel* lblEmpre = nullptr;
  QLabel* lblSetupVersion = nullptr;
  QFrame* bvlLine = nullptr;
  QLabel* lblHotLink = nullptr;
  QPushButton* btnSiguiente = nullptr;
  QPushButton* btnCancelar = nullptr;
  QTimer* tmrStart = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<TVxBalloonHints> hints_;

  // Progress panel
  QWidget* pnlNormal = nullptr;
  QLabel* pPanel = nullptr;
  QLabel* lblTit = nullptr;
  QLabel* lblTitExp = nullptr;
  QLabel* lblTitSim = nullptr;
  QLabel* lblTitExpSim = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* imAccion = nullptr;
  QLabel* lblAccion = nullptr;
  QProgressBar* gProgressBar = nullptr;
  QLabel* lblComando = nullptr;
  QPushButton* btnDetalles = nullptr;
  QPlainTextEdit* mAccionHist = nullptr;

  // Question panel
  QWidget* pnlPregunta = nullptr;
  QLabel* imPregunta = nullptr;
  QLabel* lblTitPre = nullptr;
  QLabel* lblMsgPre = nullptr;
  QRadioButton* chkInternetPre = nullptr;
  QRadioButton* chkDiscoPre = nullptr;
  QLineEdit* edtDiscoPre = nullptr;
  QToolButton* btnDiscoPre = nullptr;
  QCheckBox* chkCopiar = nullptr;
  QLabel* lblUpdatePacksDir = nullptr;

  // End panel
  QWidget* pnlFinalizar = nullptr;
  QLabel* imFinalizar = nullptr;
  QLabel* lblTitFin = nullptr;
  QLabel* lblMsgFin = nullptr;
  QLabel* lblMemoApps = nullptr;
  QTextEdit* redApps = nullptr;
  QCheckBox* chkStartApplication = nullptr;

  // Code panel
  QWidget* pnlCodigo = nullptr;
  QLabel* imCodigo = nullptr;
  QLabel* lblTitCod = nullptr;
  QLabel* lblMsgCod = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblMsgCod2 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* lblErrCod = nullptr;
  QLineEdit* edtCodigo = nullptr;
};

}  // namespace vx
