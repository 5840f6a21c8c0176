/*
 * Finds the bytes the file system uses for a name that Qt has decoded to text, since bytes that
 * are not valid UTF-8 do not survive the decoding. A path whose plain encoding exists is taken as
 * it is; otherwise it is rebuilt folder by folder, matching directory entries by their decoded
 * names. Drops try their percent-encoded bytes first, and program arguments are matched against
 * the raw list. Without a match the plain encoding is returned.
 */
#include "app/NativeNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include "files/FileNames.h"

namespace {

bool Exists(const QByteArray& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return ::lstat(path.constData(), &st) == 0;
}

// The one entry of folder whose decoded name is name; empty when none or several are.
QByteArray Entry_Named(const QByteArray& folder, const QString& name) {
  DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
  if (!dir) return {};
  QByteArray found;
  int matches = 0;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray entry(e->d_name);
    if (QFile::decodeName(entry) == name) {
      found = entry;
      ++matches;
    }
  }
  ::closedir(dir);
  // Two entries can decode to the same text; picking either could open the wrong file.
  return matches == 1 ? found : QByteArray();
}

}  // namespace

QByteArray Native_Path(const QString& path) {
  const QByteArray spelled = QFile::encodeName(path);
  if (path.isEmpty() || Exists(spelled)) return spelled;
  const QStringList parts = path.split(QLatin1Char('/'));
  QByteArray result;
  // "/a/b" splits into "", "a" and "b": the empty part adds nothing, and the slash then makes the
  // root the first folder searched.
  for (qsizetype k = 0; k < parts.size(); ++k) {
    if (k > 0) result += '/';
    const QString& part = parts[k];
    const QByteArray asSpelled = QFile::encodeName(part);
    if (part.isEmpty() || Exists(result + asSpelled)) {
      result += asSpelled;
      continue;
    }
    const QByteArray entry = Entry_Named(k > 0 ? result : QByteArray(), part);
    result += entry.isEmpty() ? asSpelled : entry;
  }
  return result;
}

QByteArray Dropped_Path(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  const QByteArray sent = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // An address made from text that had already lost the bytes is matched as a dialog's answer.
  return Exists(sent) ? sent : Native_Path(url.toLocalFile());
}

QByteArray Argument_Bytes(const QList<QByteArray>& raw, const QString& decoded) {
  // Entry 0, the program's own name, is skipped; among equal decoded names the last wins.
  for (qsizetype k = raw.size() - 1; k >= 1; --k)
    if (QFile::decodeName(raw[k]) == decoded) return raw[k];
  return QFile::encodeName(decoded);
}

QString Shown_Path(const QByteArray& bytes) {
  return QString::fromStdString(Shown_Name(std::string_view(bytes.constData(), bytes.size())));
}
