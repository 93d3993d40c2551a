#pragma once

// The check of a downloaded installer: its detached signature (SHA-256, an RSA or EC
// key) must verify against the maker's public key, a PEM file. What is signed is the
// installer's version text and a line feed, then the installer's bytes: an older
// installer, signed for its own version, cannot be offered as a newer one. Nothing
// downloaded runs without it.

#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The bytes signed ahead of the installer of that version.
QByteArray SignedVersionLine(const QString &version);

// The signed bytes of the installer of that version, in blocks, to the sink: the one
// definition of what is signed, which the packaging script's signing tool writes out and
// the update path verifies. False when the version is not one the update takes, the
// installer cannot be read or the sink refuses a block.
bool WriteSignedBytes(const QString &version, QIODevice &installer,
                      const std::function<bool(const QByteArray &)> &sink);

// The update path's check of a downloaded installer of that version: its detached
// signature must cover exactly the signed bytes above.
Status VerifyInstallerSignature(const QString &version, QIODevice &installer, const QByteArray &signature,
                                const QByteArray &publicKeyPem);

Status VerifyDetachedSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKeyPem);
// The same over prefix followed by what the device gives, read in blocks.
Status VerifyDetachedSignature(const QByteArray &prefix, QIODevice &data, const QByteArray &signature,
                               const QByteArray &publicKeyPem);
