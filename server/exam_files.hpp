#pragma once

#include <optional>
#include <string>

#include "http_answer.hpp"

namespace quillo::devserver {

// The maker's exam host: the question files and their pictures, from a folder
// on disk.
//   GET /exam/<name>.json           a question file, "{server}" replaced by the server's address
//   GET /exam/img/<name>.png        a picture
//   GET /exam/test/<name>.png       test pictures (an 8x8 error picture, a broken file)
//   GET /exam/slow/<name>.png?ms=N  a picture answered N ms late (at most 60 s)
//   GET /exam/status/<code>         an empty answer with that status (error pages)
// Names are lower-case letters, digits, "-" and "_" only, so no path leaves the folder.
// nullopt for a path outside /exam/.
std::optional<HttpAnswer> examAnswer(const std::string& exam_dir, const HttpRequest& req,
                                     const std::string& base_url);
// Whether the exam folder is there, with a log line when it is not.
bool examFolderUsable(const std::string& exam_dir);

// The exam folder of an installed server: "exam" beside the program, or
// "../share/quillo-devserver/exam" from it; empty when neither is there.
std::string defaultExamDir();

}  // namespace quillo::devserver
