#pragma once
// The list generators of the programs page, one pair per launch item kind, made
// once here so every member of both templates is compiled for each kind.
#include "services/launcher/CompositeItem.h"
#include "services/launcher/OperatorItem.h"
#include "services/launcher/PhoneItem.h"
#include "services/launcher/ProgramFolderItem.h"
#include "services/launcher/ProgramItem.h"
#include "services/launcher/TrelinItem.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"

namespace tavra {

extern template class ItemGeneratorBase<Qxv::Services::Launcher::ProgramItem>;
extern template class LibraryGenerator<Qxv::Services::Launcher::ProgramItem>;
extern template class ItemGeneratorBase<Qxv::Services::Launcher::ProgramFolderItem>;
extern template class LibraryGenerator<Qxv::Services::Launcher::ProgramFolderItem>;
extern template class ItemGeneratorBase<Qxv::Services::Launcher::TrelinItem>;
extern template class LibraryGenerator<Qxv::Services::Launcher::TrelinItem>;
extern template class ItemGeneratorBase<Qxv::Services::Launcher::OperatorItem>;
extern template class LibraryGenerator<Qxv::Services::Launcher::OperatorItem>;
extern template class ItemGeneratorBase<Qxv::Services::Launcher::PhoneItem>;
extern template class LibraryGenerator<Qxv::Services::Launcher::PhoneItem>;
extern template class ItemGeneratorBase<Qxv::Services::Launcher::CompositeItem>;
extern template class LibraryGenerator<Qxv::Services::Launcher::CompositeItem>;

} // namespace tavra
