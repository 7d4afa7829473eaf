/*
 * Forwards each data-service answer and upload progress value to the picker it was made for, but
 * only while that picker still exists. Otherwise the call is dropped. Each method maps one
 * callback one-to-one onto the picker's method of the same name.
 */
#include "DesignerPickerRequest.h"

#include "DesignerPickerView.h"

using platform::Json;

void DesignerPickerRequest::didGetBuilderPresets(Json const& answer)
{
    if (auto picker = m_picker.lock())
        picker->didGetBuilderPresets(answer);
}

void DesignerPickerRequest::didGetBuilderUploads(Json const& answer)
{
    if (auto picker = m_picker.lock())
        picker->didGetBuilderUploads(answer);
}

void DesignerPickerRequest::didFailGettingBuilderPresets()
{
    if (auto picker = m_picker.lock())
        picker->didFailGettingBuilderPresets();
}

void DesignerPickerRequest::didFailGettingBuilderUploads()
{
    if (auto picker = m_picker.lock())
        picker->didFailGettingBuilderUploads();
}

void DesignerPickerRequest::didUploadBuilderImage(std::string const& imageURL)
{
    if (auto picker = m_picker.lock())
        picker->didUploadBuilderImage(imageURL);
}

void DesignerPickerRequest::didFailUploadingBuilderImage()
{
    if (auto picker = m_picker.lock())
        picker->didFailUploadingBuilderImage();
}

// The service's row index goes unused. The picker finds the upload again by the kept address, and
// without a kept address nothing is reported.
void DesignerPickerRequest::didDeleteBuilderImage(int)
{
    if (auto picker = m_picker.lock(); picker && m_removedImage)
        picker->didDeleteUpload(*m_removedImage);
}

void DesignerPickerRequest::setProgress(double progress)
{
    if (auto picker = m_picker.lock())
        picker->setProgress(progress);
}
