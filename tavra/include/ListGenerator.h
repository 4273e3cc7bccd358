#pragma once
// The random-access item generators of ListView, in one include.
#include "tavra/include/CollectionView.h"
#include "tavra/include/IGenerator.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
