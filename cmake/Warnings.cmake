# Warnings as errors apply to our own targets only; third-party headers are
# included as system headers so their warnings never break the build.
function(courtwise_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
