// zifmcma: being written
