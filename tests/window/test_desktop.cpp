#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/Platform.h"

namespace {

// What the real desktop services showed: the title and button texts of the modal window they
// opened, which is then closed as the user would.
struct Shown {
  QString title;
  QStringList buttons;
};

template <class Ask>
Shown ShowAndClose(Ask&& ask) {
  Shown shown;
  bool seen = false;
  // Polls for the modal window once the call has opened it; a call that never does fails below
  // instead of blocking.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    seen = true;
    shown.title = modal->windowTitle();
    for (const QPushButton* b : modal->findChildren<QPushButton*>())
      if (b->isVisible()) shown.buttons << b->text();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  poll.start(10);
  ask();
  poll.stop();
  EXPECT_TRUE(seen);
  return shown;
}

TEST(Desktop, TitlesFollowTheWindowsLanguage) {
  QWidget owner;
  owner.show();
  QtPlatform desktop;
  struct Case {
    bool english;
    const char* warning;
    const char* error;
    const char* open;
    const char* ignore;
  };
  for (const Case& c : {Case{false, "Ostrzeżenie", "Błąd", "Otwórz", "Ignoruj"},
                        Case{true, "Warning", "Error", "Open", "Ignore"}}) {
    desktop.SetLanguage(c.english);
    SCOPED_TRACE(c.open);
    EXPECT_EQ(ShowAndClose([&] {
                desktop.MessageBox(&owner, MsgIcon::Warning, QStringLiteral("x"), MsgButton::Ok);
              }).title,
              QString::fromUtf8(c.warning));
    const Shown error = ShowAndClose([&] {
      desktop.MessageBox(&owner, MsgIcon::Error, QStringLiteral("x"), MsgButton::Ignore);
    });
    EXPECT_EQ(error.title, QString::fromUtf8(c.error));
    EXPECT_EQ(error.buttons, QStringList{QString::fromUtf8(c.ignore)});
    EXPECT_EQ(ShowAndClose([&] {
                EXPECT_TRUE(desktop
                                .OpenFileNames(&owner, QStringLiteral("*.pf"),
                                               QStringLiteral("Pole Figure"),
                                               QStringLiteral("*.pf"), {}, QStringLiteral("pf"))
                                .isEmpty());
              }).title,
              QString::fromUtf8(c.open));
    EXPECT_EQ(ShowAndClose([&] {
                QString chosen;
                desktop.SaveFileName(&owner, QStringLiteral("a.png"),
                                     {QStringLiteral("PNG image (*.png)")}, QStringLiteral("png"),
                                     chosen);
              }).title,
              SaveDialogTitle(c.english));
  }
}

}  // namespace
