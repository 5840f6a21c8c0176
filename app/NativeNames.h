#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// File names as the system knows them: bytes that need not be valid UTF-8. Qt turns a name into
// text (a dialog's answer, an argument, a dropped address) by replacing every byte it cannot read
// with U+FFFD, and that text no longer names the file. These helpers find the bytes again, so a
// file with such a name still opens, and show them to the user with the odd bytes as \xHH.

// The bytes of the existing file (or, for a file still to be made, of its folder) that the text
// path names: each part that does not exist as spelled is matched against the folder's entries
// as the toolkit shows them. Parts that match nothing, or more than one entry, stay as spelled.
QByteArray Native_Path(const QString& path);

// The bytes of the local file a dropped address names, from the address as sent, whose escaped
// bytes are the name's own; empty for anything but a local file.
QByteArray Dropped_Path(const QUrl& url);

// The bytes of the file argument among the raw arguments, found by its decoded text (the last
// argument that decodes to it); the text's own bytes when none does.
QByteArray Argument_Bytes(const QList<QByteArray>& raw, const QString& decoded);

// A name for a message: valid UTF-8 as it is, other bytes as \xHH.
QString Shown_Path(const QByteArray& bytes);
