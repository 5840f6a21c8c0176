#pragma once

#include <QString>
#include <array>

#include "app/Platform.h"
#include "app/Rooms.h"

struct FormControls;
class QLabel;
class QLineEdit;
class QObject;
class QScrollBar;

// The editors of the unit cell, the Euler angles and the Miller indices, each kept in step with
// the others: keystroke checks, the mirror labels, the Miller editing state and "<-- Euler".
class CellEditors : public CellSource {
 public:
  CellEditors(PlatformServices& platform, FormControls& fc, PictureCycle& cycle, QWidget* owner);
  void Set_Cell_Watcher(CellWatcher* watcher) { watcher_ = watcher; }

  void SBalfaChange(QObject* Sender);
  void SBbetaChange(QObject* Sender);
  void SBgammaChange(QObject* Sender);
  void SBfi1Change(QObject* Sender);
  void SBFIChange(QObject* Sender);
  void SBfi2Change(QObject* Sender);
  void EaChange(QObject* Sender);
  void EbChange(QObject* Sender);
  void EcChange(QObject* Sender);
  void abcChange(QLineEdit* edit, QLabel* label);
  void Update_HLKUVW();
  void Setup_ALL(bool enable);
  void Disable_ALL();
  void Enable_ALL();
  void EHChange(QObject* Sender);
  void EKChange(QObject* Sender);
  void ELChange(QObject* Sender);
  void EUChange(QObject* Sender);
  void EVChange(QObject* Sender);
  void EWChange(QObject* Sender);
  void HKLUVWChange(QLineEdit* edit);
  void HKLUVWToEulerShowResult(QObject* Sender, double phi1, double Phi, double phi2);
  void BToEulerClick(QObject* Sender);
  void CBSimplyClick(QObject* Sender);

  CellOrientation Read_Cell() override;
  UnitCell Window_Cell() const override;
  void Show_Orientation(const std::array<int, 3>& degrees) override;
  void Rewrite_Indices() override;
  QString Indices_Text() const override;
  bool Miller_Editing() const override;
  // The caption and tips of the Miller edits for the cell's notation, in the language.
  void Set_Language(bool english) override;

 private:
  void EulerChange(QScrollBar* bar, QLabel* label);
  void CellAngleChange(QScrollBar* bar, QLabel* label);
  // Back from Miller editing to the Euler controls, the buttons the "Zawsze" boxes stand for
  // left disabled.
  void End_Miller_Editing();
  // i = -(h + k) and t = -(u + v) of the indices in the edits.
  void Update_Derived_Indices();

  PlatformServices& platform_;
  FormControls& fc_;
  PictureCycle& cycle_;
  CellWatcher* watcher_ = nullptr;
  QWidget* owner_;
};

// The decimal separator of the desktop's locale, the one the edges are typed and read with.
QString DecimalSeparator();

// The character checks of the edits.
bool Check_Cell_Char(QChar c);
bool Check_Miller_Char(QChar c);
