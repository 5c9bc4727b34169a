// A stand-in for the service operator program: it answers as the variable
// KEL_DOUBLE_MODE says and, when KEL_DOUBLE_RECORD names a file, first writes
// there its arguments, its environment and its open descriptors, one per
// line ("pid ", "arg ", "env ", "fd ").
//   crlf     the reply ended by CR LF, a second line, then it serves until its
//            input ends
//   lf       the reply ended by LF alone, then it closes its output
//   failure  a reply whose "success" is false
//   silent   no output at all
//   mute     no output, its output left open, until its input ends
//   stubborn the reply, then it ignores the end of its input
//   chatter  the reply, and 5000 bytes on standard error in small pieces
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

void WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

void Record(int argc, char** argv)
{
    const char* path = std::getenv("KEL_DOUBLE_RECORD");
    if (path == nullptr)
        return;
    std::string text = "pid " + std::to_string(::getpid()) + "\n";
    for (int i = 0; i < argc; ++i)
        text += std::string("arg ") + argv[i] + "\n";
    for (char** entry = environ; *entry != nullptr; ++entry)
        text += std::string("env ") + *entry + "\n";
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
                text += std::string("fd ") + entry->d_name + "\n";
        }
        ::closedir(folder);
    }
    if (FILE* file = std::fopen(path, "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
}

// Until standard input ends.
void Serve()
{
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Record(argc, argv);
    const char* setting = std::getenv("KEL_DOUBLE_MODE");
    const std::string mode = setting != nullptr ? setting : "crlf";
    const std::string reply = R"({"success":true,"message":"http://127.0.0.1:5080/","token":"t0ken-42"})";
    if (mode == "crlf") {
        WriteAll(STDOUT_FILENO, reply + "\r\nnot part of the reply\r\n");
        Serve();
    } else if (mode == "lf") {
        WriteAll(STDOUT_FILENO, reply + "\n");
        ::close(STDOUT_FILENO);
        Serve();
    } else if (mode == "failure") {
        WriteAll(STDOUT_FILENO, R"({"success":false,"message":"The port is in use","token":""})"
                                "\r\n");
        Serve();
    } else if (mode == "silent") {
        ::close(STDOUT_FILENO);
        Serve();
    } else if (mode == "mute") {
        Serve();
    } else if (mode == "stubborn") {
        ::signal(SIGPIPE, SIG_IGN);
        WriteAll(STDOUT_FILENO, reply + "\r\n");
        Serve();
        for (;;)
            ::pause();
    } else if (mode == "chatter") {
        WriteAll(STDOUT_FILENO, reply + "\r\n");
        for (int i = 0; i < 50; ++i)
            WriteAll(STDERR_FILENO, std::string(99, static_cast<char>('a' + i % 26)) + "\n");
        Serve();
    }
    return 0;
}
