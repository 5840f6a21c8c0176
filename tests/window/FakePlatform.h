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
  QStringList fileAnswers;   // "" answers as a cancelled dialog; several files one per line
  QList<int> choiceAnswers;  // -1 answers as a closed question; none left answers -1 too
  QStringList questions;     // every question asked, with its choices after " | "
  QStringList textAnswers;   // each line-of-text question's answer; none left cancels it
  QStringList textQuestions;
  QString lastInitialName, lastFilterName, lastFilterPattern, lastDefaultExt;
  QStringList lastMoreFilters;
  QStringList saveAnswers;  // "" answers as a cancelled dialog
  int saveDialogs = 0;
  QString lastSuggestedPath, lastSaveFilter, lastSaveExt;
  QStringList lastSaveFilters;
  QStringList saveFilterAnswers;  // the filter selected in each save dialog; the first by default
  std::vector<QImage> clipboardImages;
  QStringList clipboardTexts;
  std::vector<bool> hourglass;
  Color menu{240, 240, 240};
  bool english = false;  // the language the window last told the desktop

  void MessageBox(QWidget*, MsgIcon icon, const QString& text, MsgButton button) override {
    messages.push_back({icon, text, button});
  }
  void Beep() override { ++beeps; }
  QStringList OpenFileNames(QWidget*, const QString& initialName, const QString& filterName,
                            const QString& filterPattern, const QStringList& moreFilters,
                            const QString& defaultExt) override {
    ++dialogs;
    lastInitialName = initialName;
    lastFilterName = filterName;
    lastFilterPattern = filterPattern;
    lastMoreFilters = moreFilters;
    lastDefaultExt = defaultExt;
    const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    return answer.isEmpty() ? QStringList() : answer.split(QLatin1Char('\n'));
  }
  int AskChoice(QWidget*, const QString& question, const QStringList& choices) override {
    questions << question + QStringLiteral(" | ") + choices.join(QStringLiteral(", "));
    return choiceAnswers.isEmpty() ? -1 : choiceAnswers.takeFirst();
  }
  QString AskText(QWidget*, const QString& question, const QString&) override {
    textQuestions << question;
    return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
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
  void SetClipboardText(const QString& text) override { clipboardTexts << text; }
  void SetHourglass(bool on) override { hourglass.push_back(on); }
  Color MenuColor() override { return menu; }
  void SetLanguage(bool inEnglish) override { english = inEnglish; }
};
