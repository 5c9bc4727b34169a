// The product precompiled header: outside headers that many translation units
// of the libraries and programs read, parsed once per build. Only headers
// whose meaning no macro of ours changes, and that define no macro that
// breaks other headers, belong here: never crypto++ (a macro opens its weak
// namespace), Boost.Bind (a macro puts its placeholders in the global
// namespace) or cpprestsdk (its macro U breaks GoogleTest's templates).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <boost/filesystem.hpp>
#include <boost/log/sources/global_logger_storage.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>
#include <boost/program_options.hpp>
