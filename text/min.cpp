// min: being written
