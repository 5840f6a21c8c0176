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
  QStringList lastSaveFilters;
  QStringList saveFilterAnswers;  // the filter selected in each save dialog; the first by default
  std::vector<QImage> clipboardImages;
  std::vector<bool> hourglass;
  Color menu{240, 240, 240};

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
  QString SaveFileName(QWidget*, const QString& suggestedPath, const QStringList& filters,
                       const QString& defaultExt, QString& chosenFilter) override {
    ++saveDialogs;
    lastSuggestedPath = suggestedPath;
    lastSaveFilters = filters;
    lastSaveFilter = filters.value(0);
    lastSaveExt = defaultExt;
    chosenFilter = saveFilterAnswers.isEmpty() ? filters.value(0) : saveFilterAnswers.takeFirst();
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
  }
  void SetClipboardImage(const QImage& image) override { clipboardImages.push_back(image); }
  void SetHourglass(bool on) override { hourglass.push_back(on); }
  Color MenuColor() override { return menu; }
};
