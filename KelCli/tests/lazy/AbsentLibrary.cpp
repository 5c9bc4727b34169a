// A library that the lazily linked test program loads on first use but never
// finds: it is built where no search for libraries looks.
extern "C" __attribute__((visibility("default"))) int KelLazyAbsentAnswer(int question)
{
    return question + 1;
}
