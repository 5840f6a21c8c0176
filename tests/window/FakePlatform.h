#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/Platform.h"

// Records what the window asks of the desktop and answers the file dialogs from queues.
class FakePlatform : public PlatformServices {
 public:
  struct Message {
    MsgIcon icon;
    QString text;
    MsgButton button;
  };
  std::vector<Message> messages;
  int beeps = 0;
  int dialogs = 0;
  QStringList fileAnswers;  // "" answers as a cancelled dialog
  QString lastInitialName, lastFilterName, lastFilterPattern, lastDefaultExt;
  QStringList lastMoreFilters;
  QStringList saveAnswers;  // "" answers as a cancelled dialog
  int saveDialogs = 0;
  QString lastSuggestedPath, lastSaveFilter, lastSaveExt;
  std::vector<QImage> clipboardImages;
  std::vector<bool> hourglass;
  Color menu{240, 240, 240};
  bool english = false;  // the language the window last told the desktop

  void MessageBox(QWidget*, MsgIcon icon, const QString& text, MsgButton button) override {
    messages.push_back({icon, text, button});
  }
  void Beep() override { ++beeps; }
  QString OpenFileName(QWidget*, const QString& initialName, const QString& filterName,
                       const QString& filterPattern, const QStringList& moreFilters,
                       const QString& defaultExt) override {
    ++dialogs;
    lastInitialName = initialName;
    lastFilterName = filterName;
    lastFilterPattern = filterPattern;
    lastMoreFilters = moreFilters;
    lastDefaultExt = defaultExt;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  }
  QString SaveFileName(QWidget*, const QString& suggestedPath, const QString& filter,
                       const QString& defaultExt) override {
    ++saveDialogs;
    lastSuggestedPath = suggestedPath;
    lastSaveFilter = filter;
    lastSaveExt = defaultExt;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
  }
  void SetClipboardImage(const QImage& image) override { clipboardImages.push_back(image); }
  void SetHourglass(bool on) override { hourglass.push_back(on); }
  Color MenuColor() override { return menu; }
  void SetLanguage(bool inEnglish) override { english = inEnglish; }
};
