#include "app/CorrectionsDialog.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NativeNames.h"
#include "app/Widgets.h"

namespace {

QString Text(bool english, const char* polish, const char* inEnglish) {
  return QString::fromUtf8(english ? inEnglish : polish);
}

QString Shown(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// A count as the user types it: the desktop's decimal separator or a point.
bool Count(const QString& text, double& value) {
  bool ok = false;
  value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok) value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok && std::isfinite(value);
}

}  // namespace

TCorrectionsDialog::TCorrectionsDialog(PlatformServices& platform, bool english,
                                       const PFCorrections& current, QWidget* parent)
    : QDialog(parent), platform_(platform), english_(english), chosen_(current) {
  setObjectName(QStringLiteral("CorrectionsDialog"));
  setWindowTitle(Text(english, "Korekcja rozogniskowania", "Defocusing correction"));
  auto radio = [this](const char* name, const QString& text) {
    auto* r = new QRadioButton(text, this);
    r->setObjectName(QLatin1String(name));
    return r;
  };
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
  };
  const QString fromFile = Text(english, "Z pliku:", "From a file:");
  const QString browse = QStringLiteral("...");

  DefocusNone = radio("DefocusNone", Text(english, "Bez korekcji", "None"));
  DefocusFile = radio("DefocusFile", fromFile);
  DefocusAuto =
      radio("DefocusAuto", Text(english, "Plik obok figury z \"defocus\" lub \"random\" w nazwie",
                                "The file beside the figure named \"defocus\" or \"random\""));
  DefocusPath = edit("DefocusPath");
  DefocusBrowse = button("DefocusBrowse", browse);
  BackgroundFromFile =
      radio("BackgroundFromFile", Text(english, "Z pliku pomiaru (gdy je zawiera)",
                                       "The measurement's own (where its file holds one)"));
  BackgroundConstant =
      radio("BackgroundConstant", Text(english, "Stałe (zliczenia):", "Constant (counts):"));
  BackgroundFigure =
      radio("BackgroundFigure",
            Text(english, "Figura zmierzona obok piku:", "A figure measured off the peak:"));
  BackgroundValue = edit("BackgroundValue");
  BackgroundPath = edit("BackgroundPath");
  BackgroundBrowse = button("BackgroundBrowse", browse);
  BOk = button("BOk", QStringLiteral("OK"));
  BOk->setDefault(true);
  BCancel = button("BCancel", Text(english, "Anuluj", "Cancel"));

  // Two groups of their own, so a choice in one leaves the other.
  auto* defocusGroup = new QButtonGroup(this);
  for (QRadioButton* r : {DefocusNone, DefocusFile, DefocusAuto}) defocusGroup->addButton(r);
  auto* backgroundGroup = new QButtonGroup(this);
  for (QRadioButton* r : {BackgroundFromFile, BackgroundConstant, BackgroundFigure})
    backgroundGroup->addButton(r);

  auto* defocusBox = new QGroupBox(Text(english, "Rozogniskowanie (pomiar próbki bezteksturowej)",
                                        "Defocusing (a random sample's measurement)"),
                                   this);
  auto* d = new QGridLayout(defocusBox);
  d->addWidget(DefocusNone, 0, 0, 1, 3);
  d->addWidget(DefocusFile, 1, 0);
  d->addWidget(DefocusPath, 1, 1);
  d->addWidget(DefocusBrowse, 1, 2);
  d->addWidget(DefocusAuto, 2, 0, 1, 3);
  auto* backgroundBox = new QGroupBox(Text(english, "Tło", "Background"), this);
  auto* b = new QGridLayout(backgroundBox);
  b->addWidget(BackgroundFromFile, 0, 0, 1, 3);
  b->addWidget(BackgroundConstant, 1, 0);
  b->addWidget(BackgroundValue, 1, 1, 1, 2);
  b->addWidget(BackgroundFigure, 2, 0);
  b->addWidget(BackgroundPath, 2, 1);
  b->addWidget(BackgroundBrowse, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BOk);
  buttons->addWidget(BCancel);
  auto* all = new QVBoxLayout(this);
  all->addWidget(defocusBox);
  all->addWidget(backgroundBox);
  all->addLayout(buttons);

  // The current choice.
  if (current.defocusPath.empty())
    DefocusNone->setChecked(true);
  else if (current.defocusPath == "auto")
    DefocusAuto->setChecked(true);
  else {
    DefocusFile->setChecked(true);
    DefocusPath->setText(Shown(current.defocusPath));
  }
  switch (current.background) {
    case PFCorrections::Background::FromFile:
      BackgroundFromFile->setChecked(true);
      break;
    case PFCorrections::Background::Value:
      BackgroundConstant->setChecked(true);
      BackgroundValue->setText(QLocale().toString(current.backgroundValue, 'g', 12));
      break;
    case PFCorrections::Background::Figure:
      BackgroundFigure->setChecked(true);
      break;
  }
  if (!current.backgroundPath.empty()) BackgroundPath->setText(Shown(current.backgroundPath));

  // Typing a file's name or a count chooses what it is for.
  connect(DefocusPath, &QLineEdit::textEdited, DefocusFile,
          [this] { DefocusFile->setChecked(true); });
  connect(BackgroundValue, &QLineEdit::textEdited, BackgroundConstant,
          [this] { BackgroundConstant->setChecked(true); });
  connect(BackgroundPath, &QLineEdit::textEdited, BackgroundFigure,
          [this] { BackgroundFigure->setChecked(true); });
  connect(DefocusBrowse, &QPushButton::clicked, this, [this] { Browse(DefocusPath, DefocusFile); });
  connect(BackgroundBrowse, &QPushButton::clicked, this,
          [this] { Browse(BackgroundPath, BackgroundFigure); });
  connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCorrectionsDialog::Browse(QLineEdit* path, QRadioButton* choice) {
  const QString initial = path->text().isEmpty() ? QStringLiteral("*.*") : path->text();
  const QStringList files = platform_.OpenFileNames(
      this, initial, TOpenDialog::AllFilesName(english_), TOpenDialog::AllLayoutsPattern(),
      TOpenDialog::LayoutFilters(), QString());
  if (files.isEmpty()) return;  // cancelled: nothing changes
  path->setText(files.first());
  choice->setChecked(true);
}

void TCorrectionsDialog::Refuse(const QString& text) {
  platform_.MessageBox(this, MsgIcon::Warning, text, MsgButton::Ok);
}

void TCorrectionsDialog::accept() {
  PFCorrections c;
  if (DefocusFile->isChecked()) {
    if (DefocusPath->text().trimmed().isEmpty())
      return Refuse(Text(english_, "Wybierz plik pomiaru próbki bezteksturowej.",
                         "Choose the file of the random sample's measurement."));
    c.defocusPath = Native_Path(DefocusPath->text().trimmed()).toStdString();
    // The word alone asks for the file beside each figure; a file of that name is given a path.
    if (c.defocusPath == "auto") c.defocusPath = "./auto";
  } else if (DefocusAuto->isChecked()) {
    c.defocusPath = "auto";
  }
  if (BackgroundConstant->isChecked()) {
    double value = 0;
    if (!Count(BackgroundValue->text(), value) || value < 0 || value > 1e12)
      return Refuse(Text(english_, "Tło stałe to liczba zliczeń, 0 lub więcej, a nie \"%1\".",
                         "A constant background is a count of 0 or more, not \"%1\".")
                        .arg(BackgroundValue->text()));
    c.background = PFCorrections::Background::Value;
    c.backgroundValue = value;
  } else if (BackgroundFigure->isChecked()) {
    if (BackgroundPath->text().trimmed().isEmpty())
      return Refuse(Text(english_, "Wybierz plik figury zmierzonej obok piku.",
                         "Choose the file of the figure measured off the peak."));
    c.background = PFCorrections::Background::Figure;
    c.backgroundPath = Native_Path(BackgroundPath->text().trimmed()).toStdString();
  }
  chosen_ = c;
  QDialog::accept();
}
