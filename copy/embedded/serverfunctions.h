#pragma once

// What every connection to a server file gets before it runs anything: the suite's text
// collation and the server's functions.

struct sqlite3;
class QByteArray;

namespace embedded {

// CI_AS: case-insensitive and blind to trailing blanks, as the suite's collation compares.
int compareCiAs(int lengthA, const void* a, int lengthB, const void* b);

// Registers the CI_AS collation and newid() on a connection.
void registerServerFunctions(sqlite3* db);

} // namespace embedded
