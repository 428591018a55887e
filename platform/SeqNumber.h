#pragma once
// The number of a stored row: Log_Head.SeqNo, the SeqNo of a detail row and the RelNo that names its
// head. The database counts them in 64 bits, and so does every record, page, window and print: a number
// beyond 32 bits names its own log, never the one that agrees with it in the low 32 bits.

#include <QtGlobal>

namespace platform {

using SeqNumber = qint64;

}  // namespace platform
