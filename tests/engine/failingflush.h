#pragma once

// Stands in for the C library's syncfs in the test program that links it (the engine is a
// static library, so its calls land here): counts every flush of a file system, and fails
// each one from a chosen call on with a chosen error, as a disk that stopped taking data
// would. Until told otherwise every call goes to the real syncfs.
class FailingFlush
{
public:
    // The calls made since the last reset().
    static int calls();
    // Calls from the nth on (counting from 1 after reset()) fail with error.
    static void failFrom(int nth, int error);
    // No call fails, and the count starts again.
    static void reset();
};
