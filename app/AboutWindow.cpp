#include "app/AboutWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

TForm2::TForm2(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("Form2"));
  setFixedSize(288, 174);
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
  // Each line may take the width up to the window's right margin and the height down to the next
  // line, wrapping where a desktop font makes it longer than one row.
  auto label = [this](const char* name, int x, int y, int height) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(x, y, 280 - x, height);
    return l;
  };
  L1 = label("L1", 40, 8, 24);
  L2 = label("L2", 16, 32, 32);
  L3 = label("L3", 16, 64, 32);
  L4 = label("L4", 16, 96, 32);  // over the empty L5
  L5 = label("L5", 16, 112, 32);
  LVersion = label("LVersion", 16, 124, 18);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(112, 144, 67, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  hide();
}

void TForm2::Fill(bool english) {
  // The credit lines start at one left edge; the leading blanks indent them.
  if (english) {
    setWindowTitle(QStringLiteral("About"));
    L1->setText(QStringLiteral("Written by O.P."));
    L2->setText(QStringLiteral("Faculty of Materials Science, Technical University, 2002"));
    L3->setText(QStringLiteral("  Pole figures of crystal textures, a master's thesis"));
    L4->setText(QStringLiteral("             Thesis supervisor: the academic advisor."));
  } else {
    setWindowTitle(QStringLiteral("O programie"));
    L1->setText(QStringLiteral("Autor programu: O.P."));
    L2->setText(QStringLiteral("     Wydział Inżynierii Materiałowej, Politechnika, 2002"));
    L3->setText(QStringLiteral("     Program ten stanowi część pracy magisterskiej."));
    L4->setText(QStringLiteral("               Promotor pracy: opiekun naukowy."));
  }
  L5->setText(QString());
  LVersion->setText((english ? QStringLiteral("Version %1, MIT licence")
                             : QStringLiteral("Wersja %1, licencja MIT"))
                        .arg(QStringLiteral(POLE_VERSION)));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

void TForm2::showEvent(QShowEvent* event) {
  // A transient window of the main window: the desktop keeps it above the main window, and a
  // click on the disabled main window never hides it. Not a child widget, so neither window
  // owns the other.
  QWindow* own = windowHandle();
  QWindow* main = mainWindow_ ? mainWindow_->window()->windowHandle() : nullptr;
  if (own && main) own->setTransientParent(main);
  QWidget::showEvent(event);
}

void TForm2::Button1Click(QObject*) {
  hide();
  if (mainWindow_) mainWindow_->setEnabled(true);
}

void TForm2::FormClose(QObject*) {
  if (mainWindow_) mainWindow_->setEnabled(true);
}

void TForm2::closeEvent(QCloseEvent* event) {
  FormClose(this);
  event->accept();  // hides; the window lives on for the next time
}
