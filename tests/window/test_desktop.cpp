#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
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

// The open dialog starts in the folder of the file named, that file chosen.
TEST(Desktop, OpenDialogStartsInTheLastFilesFolder) {
  QTemporaryDir dir;
  const QString last = dir.filePath(QStringLiteral("last.pf"));
  QFile(last).open(QIODevice::WriteOnly);
  QWidget owner;
  owner.show();
  QtPlatform desktop;
  QString folder;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      folder = dialog->directory().absolutePath();
      dialog->reject();
    }
  });
  poll.start(10);
  desktop.OpenFileNames(&owner, last, QStringLiteral("Pole Figure"), QStringLiteral("*.pf"), {},
                        QStringLiteral("pf"));
  poll.stop();
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
}

// Qt's own words in the window's language: the file dialog's buttons are Polish in Polish mode,
// from Qt's translations (qttranslations), and English again after the switch.
TEST(Desktop, QtsOwnButtonsFollowTheWindowsLanguage) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                     QStringLiteral("/qtbase_pl.qm")))
    GTEST_SKIP() << "Qt's translations are not installed";
  QWidget owner;
  owner.show();
  QtPlatform desktop;
  // The buttons' texts without their shortcut marks.
  const auto open = [&] {
    Shown shown = ShowAndClose([&] {
      desktop.OpenFileNames(&owner, QStringLiteral("*.pf"), QStringLiteral("Pole Figure"),
                            QStringLiteral("*.pf"), {}, QStringLiteral("pf"));
    });
    for (QString& b : shown.buttons) b.remove(QLatin1Char('&'));
    return shown;
  };
  desktop.SetLanguage(false);
  const Shown polish = open();
  EXPECT_EQ(polish.title, QString::fromUtf8("Otwórz"));
  EXPECT_TRUE(polish.buttons.contains(QStringLiteral("Anuluj")))
      << polish.buttons.join(QLatin1Char('|')).toStdString();
  desktop.SetLanguage(true);
  const Shown english = open();
  EXPECT_TRUE(english.buttons.contains(QStringLiteral("Cancel")))
      << english.buttons.join(QLatin1Char('|')).toStdString();
}

}  // namespace
