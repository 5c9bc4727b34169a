// The program's entry: the arguments arrive as UTF-8 and become wide texts.
#include "KelCli/App/Application.h"

int main(int argc, char** argv)
{
    return Orvalin::KelCli::RunProgram(argc, argv);
}
