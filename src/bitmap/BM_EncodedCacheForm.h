#pragma once
// The encoded cache form of bitmap buffers (TGA files with a developer block
// keeping the owner's layout and annotations). Installed at static
// initialisation; tests of the raw form without a codec remove it with
// BM_CacheableBitmapBuffer::SetEncodedForm({}, {}) and put it back here.

void BM_InstallEncodedCacheForm();
