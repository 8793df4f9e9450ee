// Writes the documents of the LibreOffice check into a directory:
//   odt_check_documents DIR
#include <fstream>
#include <iostream>

#include "odt_documents.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: odt_check_documents DIR\n";
    return 2;
  }
  for (const auto &[name, bytes] : odtdoc::checkDocuments()) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) {
      std::cerr << "odt_check_documents: cannot write " << name << "\n";
      return 1;
    }
  }
  return 0;
}
