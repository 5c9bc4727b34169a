// The program's entry: the arguments arrive as UTF-8 and become wide texts.
#include <csignal>

#include "KelCli/App/Application.h"

int main(int argc, char** argv)
{
    // A file size limit fails the write that reaches it, which the program
    // reports and tidies up after, rather than killing the program with a
    // temporary file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    return Orvalin::KelCli::RunProgram(argc, argv);
}
