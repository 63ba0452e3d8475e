/*
 * Builds the paths of the catalogue's two files from one folder that is kept with its closing "/",
 * and passes that folder on to the free SaveDB and LoadDB.
 */
#include "catalogue/catalogue_folder.h"

#include <filesystem>
#include <system_error>

#include "catalogue/catalogue_files.h"
#include "common/messages.h"

namespace tl::catalogue {

CatalogueFolder::CatalogueFolder(std::string path) : path_(std::move(path))
{
    // An empty path becomes "/", the root folder.
    if (path_.empty() || path_.back() != '/')
        path_ += '/';
}

CatalogueFolder CatalogueFolder::workingDirectory()
{
    std::error_code error;
    // On failure current_path returns an empty path, which the constructor turns into "/".
    return CatalogueFolder(std::filesystem::current_path(error).string());
}

std::string CatalogueFolder::recordsFile() const
{
    return path_ + std::string(msg::recordsFileName);
}

std::string CatalogueFolder::treeFile() const
{
    return path_ + std::string(msg::treeFileName);
}

bool CatalogueFolder::recordsFileExists() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(recordsFile(), error);
}

void CatalogueFolder::SaveDB(TCatalogueTree &tree) const
{
    catalogue::SaveDB(tree, path_);
}

void CatalogueFolder::LoadDB(TCatalogueTree &tree) const
{
    catalogue::LoadDB(tree, path_);
}

} // namespace tl::catalogue
