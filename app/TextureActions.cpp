// The texture entries of the menus on the window's side: the orientation fit, "Compute ODF", and
// the switch between the measured figures and the ones recalculated from the ODF.

#include "app/TextureActions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/AppState.h"
#include "app/Document.h"
#include "app/FormControls.h"
#include "app/OdfAction.h"
#include "app/OdfSettings.h"

TextureActions::TextureActions(PlatformServices& platform, WindowActions& actions,
                               WindowDocument& doc, CellSource& cells, PictureCycle& cycle,
                               QProgressBar* gauge, QWidget* owner)
    : platform_(platform),
      actions_(actions),
      doc_(doc),
      cells_(cells),
      cycle_(cycle),
      owner_(owner),
      odfWork_(new OdfComputation(*this, doc, gauge)) {
  odfWork_->setParent(owner);
  settings_ = new OdfSettingsMenu(*odfWork_, cells, actions.TextureMenu, actions.ComputeOdf);
  QObject::connect(odfWork_, &OdfComputation::Changed, owner, [this] { Update_Actions(); });
  QObject::connect(&doc, &WindowDocument::Changed, owner, [this] { Update_Actions(); });
}

void TextureActions::Update_Actions() {
  const bool measured = Process.MeasuredShown == 1 && Any_PF_Loaded(doc_.Store());
  actions_.FitOrientation->setEnabled(measured);
  actions_.ComputeOdf->setEnabled(measured && doc_.Any_Files() && !odfWork_->Running());
  const bool odf = doc_.Odf() != nullptr;
  actions_.ShowRecalculated->setEnabled(odf);
  actions_.ShowRecalculated->setChecked(odf && doc_.Recalculated());
  (doc_.Normalisation() == PFNormalise::File  ? actions_.NormaliseFile
   : doc_.Normalisation() == PFNormalise::Odf ? actions_.NormaliseOdf
                                              : actions_.NormaliseRange)
      ->setChecked(true);
}

void TextureActions::FitOrientationClick(QObject*) {
  Update_Actions();
  if (!actions_.FitOrientation->isEnabled()) return;
  Fit_Orientation_Action(*this);
}

bool TextureActions::Action_English() const {
  return Process.LanguageFlag == 1;
}

const PoleFigureStore& TextureActions::Action_Store() const {
  return doc_.Store();
}

CellOrientation TextureActions::Action_Cell() {
  return cells_.Read_Cell();
}

void TextureActions::Action_Show_Orientation(const std::array<int, 3>& degrees) {
  cells_.Show_Orientation(degrees);
  // Only the fitted orientation's poles: those of the orientation before, or of the bars'
  // way to it, would stand beside them as if the figures showed them too.
  cycle_.Wipe_Poles();
  cycle_.RedrawClick(actions_.FitOrientation);
}

QString TextureActions::Action_Indices() const {
  return cells_.Indices_Text();
}

void TextureActions::ComputeOdfClick(QObject* Sender) {
  Update_Actions();
  if (!actions_.ComputeOdf->isEnabled()) return;
  const CellOrientation cell = Action_Cell();
  // A new ODF is shown over the measured figures it comes from.
  if (doc_.Show_Measured()) cycle_.Show_Store_Anew(Sender);
  const QString first =
      QFile::decodeName(doc_.Shown().paths.front());  // where the save dialog starts
  const QFileInfo info(first);
  std::vector<std::string> files;
  for (const QByteArray& path : doc_.Shown().paths) files.push_back(path.toStdString());
  odfWork_->Start(files, {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma},
                  info.dir().filePath(info.completeBaseName() + QStringLiteral("_odf.pdf")),
                  // As the figures shown were corrected: not at all when the session's
                  // corrections did not apply to them.
                  doc_.Shown().uncorrectedBecause.isEmpty() ? doc_.Corrections() : PFCorrections{});
}

void TextureActions::NormaliseClick(QObject* Sender) {
  const PFNormalise chosen = Sender == actions_.NormaliseFile  ? PFNormalise::File
                             : Sender == actions_.NormaliseOdf ? PFNormalise::Odf
                                                               : PFNormalise::Range;
  QString error;
  const bool done = doc_.Set_Normalisation(chosen, error, Action_English());
  Update_Actions();
  if (!done) throw HandlerError{error};
  if (!doc_.Recalculated()) cycle_.Show_Store_Anew(Sender);
}

void TextureActions::ShowRecalculatedClick(QObject* Sender) {
  const bool recalculated = doc_.Odf() && actions_.ShowRecalculated->isChecked();
  if (recalculated == doc_.Recalculated()) {
    Update_Actions();
    return;
  }
  if (recalculated) {
    std::string error;
    if (!doc_.Show_Recalculated(error)) {
      Update_Actions();
      throw HandlerError{QString::fromStdString(error)};
    }
  } else {
    doc_.Show_Measured();
  }
  Update_Actions();
  cycle_.Show_Store_Anew(Sender);
}
