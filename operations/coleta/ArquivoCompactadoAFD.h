#pragma once

#include <QByteArray>
#include <QString>

// The copy of an AFD file kept in tbbackupafd.arquivo: a one-file zlib archive. In
// order: the length of the folder name (0), the length n of the file name, the n bytes
// of the name without its folder (Latin-1), the file's size and the size of the
// compressed data (32 bits each, little-endian), then the file's bytes as a zlib
// stream (deflate, window bits 15, default level, memory level 8). An empty file gives
// an empty (not null) archive. Throws ErroArquivo when the file cannot be read, its
// name takes more than 255 bytes or it is too large for the size fields.
QByteArray CompactaArquivoAFD(const QString& caminho);
