#pragma once
// media::VideoGravity: how a movie's picture fits the bounds of the view it shows in. Both keep the
// picture's proportions: ResizeAspect fits it whole inside (bars beside it), ResizeAspectFill fills
// the bounds and crops what sticks out.

namespace media {

enum class VideoGravity { ResizeAspect, ResizeAspectFill };

} // namespace media
