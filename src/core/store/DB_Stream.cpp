/*
 * Supplies defaults for streams without a position; Remaining() clamps at 0 so the unsigned
 * subtraction cannot wrap.
 */
#include "core/store/DB_Stream.h"

void DB_Stream::Seek(long) {}

unsigned long DB_Stream::Pos() const { return 0; }

unsigned long DB_Stream::Size() const { return 0; }

unsigned long DB_Stream::Remaining() const
{
    const unsigned long size = Size();
    const unsigned long pos = Pos();
    return size > pos ? size - pos : 0;
}
