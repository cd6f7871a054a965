#pragma once
// Block volumes name.001, name.002, ... as their tests read them.
#include <string>
#include <vector>

namespace ziptest {

// The blocks base.001, base.002, ... there are, without a gap.
int CountBlocks(const std::string& base);

// The first blocks of root + base joined into one archive by Info-ZIP's zip
// (under the names of a split archive, name.z01, ..., name.zip), tested with
// unzip -t and Python's zipfile: a line "NAME MD5" per entry; a text that
// says which failed otherwise (a set that does not join, a damaged one).
std::string JoinAndList(const std::string& root, const std::string& base, int blocks);

// The lines JoinAndList gives for an archive of these files.
std::string Md5Lines(const std::vector<std::string>& files);

}  // namespace ziptest
