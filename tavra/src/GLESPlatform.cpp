/*
 * Registers the GLES node and asset classes by name on top of the base platform's setup, and
 * creates the GLES stage.
 */
#include "tavra/include/GLESPlatform.h"

#include "tavra/include/GLESMask.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESPerspectiveCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/GLESText.h"
#include "tavra/include/GLESTexture.h"

#include <new>

namespace tavra {

bool GLESPlatform::Initialize()
{
    Platform::Initialize();
    // "GLESTextureCharacter" registers here first, with the extension list "bmp,jpg,png,gif".
    RegisterAsset<GLESSprite2D>(u"GLESSprite2D");
    RegisterAsset<GLESTexture>(u"GLESTexture");
    RegisterAsset<GLESText>(u"GLESText");
    // The cameras register under the same strings their constructors pass to SetTypeName, not
    // their class names.
    RegisterAsset<GLESOrthographicCamera>(u"2D Camera");
    RegisterAsset<GLESPerspectiveCamera>(u"3D Camera");
    RegisterAsset<GLESMask>(u"GLESMask");
    return true;
}

bool GLESPlatform::CreateStage(Stage **out)
{
    // A null out is refused before anything is allocated; a failed allocation stores null and
    // returns false.
    if (!out)
        return false;
    *out = new (std::nothrow) GLESStage;
    return *out != nullptr;
}

} // namespace tavra
