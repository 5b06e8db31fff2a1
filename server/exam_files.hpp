#pragma once

#include <functional>
#include <string>

namespace httplib {
class Server;
}

namespace quillo::devserver {

// The maker's exam host: the question files and their pictures, from a folder
// on disk.
//   GET /exam/<name>.json           a question file, "{server}" replaced by the server's address
//   GET /exam/img/<name>.png        a picture
//   GET /exam/test/<name>.png       test pictures (an 8x8 error picture, a broken file)
//   GET /exam/slow/<name>.png?ms=N  a picture answered N ms late (at most 60 s)
//   GET /exam/status/<code>         an empty answer with that status (error pages)
// Names are lower-case letters, digits, "-" and "_" only, so no path leaves the folder.
void addExamRoutes(httplib::Server& http, std::string exam_dir,
                   std::function<std::string()> base_url);

// The exam folder of an installed server: "exam" beside the program, or
// "../share/quillo-devserver/exam" from it; empty when neither is there.
std::string defaultExamDir();

}  // namespace quillo::devserver
