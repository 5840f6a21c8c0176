#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The About window: credits in the language of the main window, which is disabled while this
// one is shown. It stays tied to the main window as its transient window.
class TForm2 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* mainWindow);
  void Fill(bool english);

  QLabel *L1, *L2, *L3, *L4, *L5;
  QLabel* LVersion;  // the program's version and licence
  QPushButton* Button1;

  void Button1Click(QObject* Sender);
  void FormClose(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* mainWindow_;
};
